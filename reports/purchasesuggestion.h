#pragma once
// The purchase suggestion: for every raw material of the pharmacy's formulas, how much to
// buy so that the stock lasts until a chosen date. The average daily consumption over a
// past period is projected over the days left to supply, and the stock of unexpired lots
// is taken off. Each material gives a line of the on-screen list and a SUGEST_COMPRA row,
// which the report "Sugestao" and the semicolon-separated file read.
#include "data/datamodule.h"
#include "reports/progress.h"

#include <QDateTime>
#include <QStringList>

struct SuggestionRequest {
    QString supplyUntil;          // MaskEdit6, dd/mm/yy: the purchase should last until this date
    QString periodStart;          // MaskEdit5, dd/mm/yy: the consumption period
    QString periodEnd;            // MaskEdit8
    QString centralServerAddress; // the inconsistency files go to its share \Zephiron
};

// The on-screen list (Memo3, under the header Memo4) as the builder fills it.
class SuggestionList {
public:
    virtual ~SuggestionList() = default;
    // The build has started: the list takes the place of the panel.
    virtual void ShowSuggestionList() = 0;
    virtual void AppendSuggestionLine(const QString &line) = 0;
    // Lets pending window messages run (throttled by the window).
    virtual void LetMessagesRun() = 0;
};

// A list that only keeps what it was told.
class SuggestionListRecorder : public SuggestionList {
public:
    void ShowSuggestionList() override { shown = true; }
    void AppendSuggestionLine(const QString &line) override { lines << line; }
    void LetMessagesRun() override {}
    bool shown = false;
    QStringList lines;
};

// N: whole days between the two dates of the consumption period.
int ConsumptionDays(const QDate &start, const QDate &end);
// A: whole days between the moment and the supply-until date (fractions cut off, either way).
int SupplyDays(const QDateTime &now, const QDate &until);

// The consumption per material over the period (dates as mm/dd/yy).
QString ConsumptionQuery(const QDate &start, const QDate &end);

// Empties SUGEST_COMPRA (of the signed-in user's rows, where the table keeps users apart)
// and fills it anew, listing each material. A date that is not a
// date raises ConversionError before anything is written. A period shorter than a day
// would divide by zero: it is said in a message and nothing is done (false). A material
// whose stock, last purchase or row fails is marked in the list and described in an
// inconsistency file on the central server's share; a share that cannot be written ends
// the build with an error.
bool BuildPurchaseSuggestion(DataModule &dm, SuggestionList &list, const SuggestionRequest &request);

// The lines of the file, header first, from what SUGEST_COMPRA holds (the signed-in user's
// rows, where the table keeps users apart).
QStringList SuggestionCsvLines(DataModule &dm, ProgressDisplay &progress);

// C:\ZEPHIRON\SQL.TXT: the consumption query of the last build.
QString SuggestionQueryFilePath();
// \\<central server>\Zephiron\Inconsistencia_yyyy.mm.dd_hh.nn.ss.TXT for that moment.
QString InconsistencyFilePath(const QString &centralServerAddress, const QDateTime &moment);
// C:\ZEPHIRON\SUGEST_COMPRA_dd.mm.yy_hh.nn.CSV for that moment.
QString SuggestionCsvPath(const QDateTime &moment);
// Every path above is the local one, through the drive and share mapping.
