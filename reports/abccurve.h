#pragma once
// The ABC curve of raw materials: the materials ranked by the contribution margin their
// consumption brought in over the period, each with its cumulative share of the total
// margin and its group (A, B, C) by the limits of CURVABC. The curve is worked out in a
// copy of COMPONEN in the database of sqlcon2, a database of its own that is never the
// pharmacy's operational COMPONEN; the report "CurvABC" shows that copy (ComponI).
#include "data/datamodule.h"
#include "reports/progress.h"

#include <functional>

struct AbcCurveRequest {
    QString sessionUser;
    QString abcMaxMultiplier;              // ZEPHIRON.INI: materials whose MULTIPLICADOR is not below it are left out
    std::function<void()> hidePeriodPanel; // PainelPeriodo3, once the period has been read
};

enum class AbcCurveOutcome {
    Built,            // the working copy holds the new curve
    WrongPercentages, // CURVABC does not rise from A to C: message shown, the copy left as it was
    BadMultiplier,    // the multiplier setting is no number: message shown, the copy left as it was
    NothingConsumed,  // no margin at all in the period: message shown, the copy holds no groups
    MarginTooLarge,   // a material's margin is past counting: message naming it, the copy holds no groups
};

// Rebuilds the working copy. A message box says why when it stops early.
AbcCurveOutcome BuildAbcCurve(DataModule &dm, ProgressDisplay &progress, const AbcCurveRequest &request);

// What the window does around the build.
struct AbcCurveView {
    std::function<void()> showReport; // ShowStatementReport with PainelPeriodo3 holding code 1
    std::function<void()> hideStatus; // lblStatus
};

// "Montar Relatório" of PainelPeriodo3 for code 1: builds when periodo3Code is 1 and shows
// "CurvABC". After wrong percentages the report shows the curve the last run left; after the
// other early stops nothing is shown. The report's header names the period analysed.
void RunAbcCurve(DataModule &dm, ProgressDisplay &progress, int periodo3Code, const AbcCurveRequest &request,
                 const AbcCurveView &view);

// The messages of the early stops and the warning about a material that alone passes group A.
QString AbcPercentagesMessage();
QString AbcMultiplierMessage(const QString &setting);
QString AbcNothingConsumedMessage(const QString &initial, const QString &final);
QString AbcMarginWarning(const QString &component);

// The multiplier setting as a number for the statement ("50", "2.5"; a decimal comma is
// taken as a point); empty when the setting is not a number.
QString AbcMultiplierSql(const QString &setting);
