#pragma once
// Commission on the contribution margin: for a period, every compounded formula of the
// settled orders, per attendant, with its margin (price - cost) and the commission on it,
// written as fixed-width text for the window's text view, staged in RELCOMISSAO and totalled
// into each attendant's TABVEND row for the printed report.
#include "data/datamodule.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

// What the build shows on the window, in the order the build reaches it.
class CommissionDisplay {
public:
    virtual ~CommissionDisplay() = default;
    // The report buttons stay locked while the text report is up.
    virtual void DisableReportButtons() = 0;
    // The period passed its checks: the panel that asked for it may go.
    virtual void PeriodAccepted() = 0;
    // The text view is shown and emptied; the lines follow.
    virtual void ShowText() = 0;
    virtual void AddLine(const QString &line) = 0;
    virtual void LetMessagesRun() = 0;
    // The text is complete and the rows are stored: it may be printed.
    virtual void ReportReady() = 0;
};

struct CommissionRequest {
    QDate initial;
    QDate final;
    QString realGainCommissionPct; // the setting as read; empty or not a number: 5
    QDateTime now;                 // the final date may not lie after it
};

// The refusal of a period, or an empty text when it may be built.
QString CommissionPeriodRefusal(const CommissionRequest &request);

// The commission percentage of the setting: a number with a comma or a point as decimal
// separator; 5 when it is empty or not a number.
double CommissionPercentage(const QString &setting);

// The statements, dates as "mm/dd/yy".
QString CommissionAttendantsQuery(const QString &initial, const QString &final);
QString CommissionFormulasQuery(const QString &initial, const QString &final, const QString &attendant);

// Refuses the period with a message (false; nothing written), or builds the report: its
// text through the display, RELCOMISSAO replaced by its rows, and each listed attendant's
// total and period in his TABVEND row. A row or update the server refuses is shown as its
// statement and the build goes on; a query that fails raises.
bool BuildCommissionReport(DataModule &dm, CommissionDisplay &display, const CommissionRequest &request);

// A display that only keeps what it was told.
class CommissionRecorder : public CommissionDisplay {
public:
    void DisableReportButtons() override { buttonsDisabled = true; }
    void PeriodAccepted() override { periodAccepted = true; }
    void ShowText() override
    {
        textShown = true;
        lines.clear();
    }
    void AddLine(const QString &line) override { lines << line; }
    void LetMessagesRun() override {}
    void ReportReady() override { ready = true; }

    bool buttonsDisabled = false;
    bool periodAccepted = false;
    bool textShown = false;
    bool ready = false;
    QStringList lines;
};
