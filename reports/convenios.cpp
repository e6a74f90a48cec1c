/*
 * Builds the four convênio statements into RP_FECONV. Each public Build function passes to
 * BuildFormulaStatement or BuildOrderStatement. These open a StagingTransaction and call FindRows,
 * which runs BeginFeConvBuild and opens the statement query into CDS2. WriteFormulaRows or
 * WriteOrderRows then append FeConv rows and write totals to the progress log. Formula statements
 * write one row per formula and afterwards set TOTQDE and TOTVALOR on every row of a convênio with
 * an UPDATE. Order statements write one row per order and keep that order's final price in
 * TOTVALOR. In the unsettled order statement, a row the server refuses is described by
 * WriteRefusedOrder in the diagnostic file.
 */
#include "reports/convenios.h"

#include "data/format.h"
#include "data/staging.h"
#include "platform/paths.h"
#include "platform/privatefile.h"
#include "reports/userperiod.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Each writer sets FeConv's command text to these columns plus its own ORDER BY, before
// openForAppend.
const QString FeConvColumns = QStringLiteral(
    "select CODIGO, USUARIO, CONVENIO, CLIENTE, TELEFONE, PEDIDO, DATA, FORMULA, QDE, PRUNIT, PRTOTAL, DATAINICIAL, "
    "DATAFINAL, TOTQDE, TOTVALOR, OBSERVACAO from RP_FECONV ");

// Two decimals with thousands grouping, as the format's pattern asks: 1234.5 gives "1,234.50" with
// those separators.
QString Money(double value)
{
    return FormatFloat(QStringLiteral("###,###,##0.00"), value);
}

QString QuoteKind(const StatementRequest &request)
{
    return request.settleInQuoteOption == u"S" ? QStringLiteral("Orçam") : QStringLiteral("Pedido");
}

QString PaymentClause(Settlement settlement)
{
    // Unsettled means the order has no payment date; settled means it has one.
    return settlement == Settlement::Unsettled ? QStringLiteral("(A.DATAPAGAMENTO is Null)")
                                               : QStringLiteral("(A.DATAPAGAMENTO is not Null)");
}

// The order kinds, the payment and the convênio: every convênio, or the one chosen.
QString ConvenioClause(Settlement settlement, const StatementRequest &request, const QString &convenio)
{
    // Reorders ('Repos') are taken along with the chosen kind.
    const QString head = "(A.TIPOPEDIDO = '" + QuoteKind(request) + "' or A.TIPOPEDIDO = 'Repos') AND "
                         + PaymentClause(settlement);
    // An empty convênio takes every order whose convênio is non-null and not empty, so orders
    // without a convênio never appear.
    if (convenio.isEmpty())
        return head + " and (A.convenio is not null) and (Char_length(A.convenio) > 0)";
    return head + " and A.CONVENIO = '" + SqlQuote(convenio) + "'";
}

// What a statement build shares: the progress panel, the emptied staging table, the first
// log line, the user's period and the result rows in CDS2. False when nothing was found.
bool FindRows(DataModule &dm, ProgressDisplay &progress, const StatementRequest &request, ReportWorkflow &workflow,
              const std::function<QString(const UserPeriod &)> &query)
{
    // The period is read inside BeginFeConvBuild, after the delete, so the query below always uses
    // the current one.
    const UserPeriod period =
        BeginFeConvBuild(dm, progress, request.sessionUser, workflow.ReportTitle,
                         QStringLiteral("Procurando pedidos de convênios. Por favor aguarde..."));
    // The query comes from a callback so that it sees the period; BuildOrderStatement's callback
    // also changes ConvenioFilter there.
    dm.OpenCDS2(query(period));
    // With nothing found, the progress ends here; the caller still finishes the staging.
    if (dm.CDS2.isEmpty()) {
        progress.EndProgress();
        return false;
    }
    progress.SetRowCount(dm.CDS2.recordCount());
    progress.LetMessagesRun();
    progress.ClearLog();
    return true;
}

void LogGrandTotal(ProgressDisplay &progress, double total)
{
    progress.appendLine(LogRule);
    progress.appendLine(QStringLiteral("Valor Total: ") + Money(total));
    progress.appendLine(LogRule);
}

void LogConvenioTotal(ProgressDisplay &progress, double total)
{
    progress.appendLine(QStringLiteral("Total do convênio: ") + Money(total));
    progress.appendLine(QStringLiteral("   "));
}

// The columns every statement row takes from the order (the data module gives CODIGO).
void SetOrderColumns(ClientDataset &row, const ClientDataset &order, const StatementRequest &request,
                     const ReportWorkflow &workflow)
{
    // USUARIO is cut to 40 characters and OBSERVACAO to 30.
    row.setValue("USUARIO", request.sessionUser.left(40));
    row.setValue("OBSERVACAO", workflow.ReportTitle.left(30));
    row.setValue("CONVENIO", order.value("CONVENIO"));
    row.setValue("CLIENTE", order.value("NOME"));
    row.setValue("TELEFONE", order.value("FONE"));
    row.setValue("DATA", order.value("DATAPEDIDO"));
    row.setValue("DATAINICIAL", order.value("DATAINICIAL"));
    row.setValue("DATAFINAL", order.value("DATAFINAL"));
}

void AppendFormulaRow(DataModule &dm, bool withFormulaNumber, const StatementRequest &request,
                      const ReportWorkflow &workflow)
{
    const ClientDataset &formula = dm.CDS2;
    ClientDataset &row = dm.FeConv;
    row.append();
    SetOrderColumns(row, formula, request, workflow);
    QString order = formula.text("ESTACAO") + u'.' + formula.text("NPEDIDO");
    // Only the settled formula statement adds the formula number: order "01.123" with formula 2
    // gives "01.123-2".
    if (withFormulaNumber)
        order += u'-' + formula.text("NFORMULA");
    row.setValue("PEDIDO", order.left(15));
    row.setValue("FORMULA", formula.text("NOMEFORMULA").left(70));
    const int labels = formula.integer("QDEROTULOS");
    const double price = formula.number("PRECOFORMULA");
    row.setValue("QDE", labels);
    // PRUNIT is the price per label: 30.00 over 3 labels gives 10.00. With zero or fewer labels
    // the whole price is kept, so nothing is divided by zero.
    row.setValue("PRUNIT", labels > 0 ? price / labels : price);
    row.setValue("PRTOTAL", price);
    row.post();
}

// Codes 2 and 3: one pass per convênio; each row of the convênio carries its totals.
void WriteFormulaRows(DataModule &dm, ProgressDisplay &progress, StagingTransaction &staging, Settlement settlement,
                      const StatementRequest &request, const ReportWorkflow &workflow)
{
    // Relies on the CDS2 rows of one convênio lying together. The query orders by convênio when
    // all are taken; a single convênio needs no order.
    ClientDataset &rows = dm.CDS2;
    const int count = rows.recordCount();
    const bool settled = settlement == Settlement::Settled;
    // The settled statement also orders by order and formula within each client.
    dm.FeConv.setCommandText(FeConvColumns + (settled ? "order by CONVENIO, CLIENTE, PEDIDO, FORMULA, CODIGO"
                                                      : "order by CONVENIO, CLIENTE, CODIGO"));
    double grandTotal = 0;
    rows.first();
    for (int n = 1; !rows.eof(); ++n) {
        progress.Step(QStringLiteral("Pedido"), n, count);
        progress.LetMessagesRun();
        // The group key is the convênio's first 40 characters; the UPDATE below matches CONVENIO
        // against this same text.
        const QString convenio = rows.text("CONVENIO").left(40);
        double labels = 0, value = 0;
        // FeConv is reopened for each convênio and closed before the UPDATE runs over the rows
        // just appended.
        dm.FeConv.openForAppend();
        progress.appendLine(LogRule);
        progress.appendLine(QStringLiteral("-> Convênio: ") + convenio);
        while (!rows.eof() && rows.text("CONVENIO").left(40) == convenio) {
            // A formula with an empty name is skipped and counts in neither total.
            if (!rows.text("NOMEFORMULA").isEmpty()) {
                labels += rows.number("QDEROTULOS");
                value += rows.number("PRECOFORMULA");
                AppendFormulaRow(dm, settled, request, workflow);
                staging.keepFresh();
            }
            rows.next();
            if (!settled)
                progress.appendLine(rows.text("ESTACAO") + u'.' + rows.text("NPEDIDO") + "  Convênio: "
                                    + rows.text("CONVENIO"));
        }
        dm.FeConv.close();
        grandTotal += value;
        // Every row of the user and convênio gets the same totals. Formulas with 3 labels at 30.00
        // and 2 labels at 20.00 give TOTQDE 5.00 and TOTVALOR 50.00 on both rows.
        dm.sqlcon1.execute("Update RP_FECONV set TOTQDE = " + FormatFloatSql("0.00", labels) + ", TOTVALOR = "
                           + FormatFloatSql("0.00", value) + " where USUARIO = '" + SqlQuote(request.sessionUser)
                           + "' and CONVENIO = '" + SqlQuote(convenio) + "'");
        LogConvenioTotal(progress, value);
    }
    // The grand total sums the convênio values, so skipped formulas are left out here too.
    LogGrandTotal(progress, grandTotal);
}

QString FieldText(const SourceRow &row, const char *field)
{
    // Null gives empty text. A date or date-time gives dd/mm/yy. A double uses "0.##", so 12.5
    // gives "12.5" and 12.0 gives "12". Anything else is its plain text.
    const QVariant value = row.value(field);
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return FormatDate(QStringLiteral("dd/mm/yy"), row.date(field));
    if (value.typeId() == QMetaType::Double)
        return FormatFloat(QStringLiteral("0.##"), value.toDouble());
    return value.toString();
}

// Appends one line to the diagnostic file, opening and closing it for that line; the
// file is created when missing. False when it could not be written.
bool AppendDiagnosticLine(const QString &line)
{
    const QString path = StatementDiagnosticFilePath();
    // The folder is created first, so a missing folder does not stop the append; each line ends in
    // CR LF.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return AppendToFile(path, line.toUtf8() + "\r\n");
}

// Describes the order row the server refused, in the file and in the log.
void WriteRefusedOrder(const SourceRow &order, int number, const StatementRequest &request,
                       const ReportWorkflow &workflow, ProgressDisplay &progress, const QString &refusal)
{
    const QChar cr(13);
    // Fields are separated by carriage returns inside one appended line. The number handed to the
    // refusal callback is shown as CODIGO, and PRUNIT, PRTOTAL and TOTVALOR name the order columns
    // WriteOrderRows puts in them.
    const QString description =
        "USUARIO: " + request.sessionUser + cr + "OBSERVREL: " + workflow.ReportTitle + cr + "CODIGO: "
        + QString::number(number) + cr + "CONVENIO: " + FieldText(order, "CONVENIO") + cr + "CLIENTE: "
        + FieldText(order, "NOME") + cr + "FONE: " + FieldText(order, "FONE") + cr + "PEDIDO: "
        + FieldText(order, "ESTACAO") + "." + FieldText(order, "NPEDIDO") + cr + "DATA: "
        + FieldText(order, "DATAPEDIDO") + cr + "PRUNIT: " + FieldText(order, "DESCONTO") + cr + "PRTOTAL: "
        + FieldText(order, "PRECOTOTAL") + cr + "TOTVALOR: " + FieldText(order, "PRECOFINAL") + cr
        + "DATAINICIAL: " + FieldText(order, "DATAINICIAL") + cr + "DATAFINAL: " + FieldText(order, "DATAFINAL");
    // The writes stop at the first failure; the log then carries the server's message instead of
    // the file's path.
    const bool written = AppendDiagnosticLine(QStringLiteral(" ")) && AppendDiagnosticLine(description)
                         && AppendDiagnosticLine(QStringLiteral("ATENÇÃO: Não foi possível incluir o registro acima."));
    progress.appendLine(LogRule);
    if (written) {
        progress.appendLine("-> OCORREU UM ERRO. VERIFICAR EM " + StatementDiagnosticFilePath());
    } else {
        // Where the file cannot be written, the log is the only place left for the reason.
        progress.appendLine(QStringLiteral("-> OCORREU UM ERRO. ") + refusal);
    }
}

// Codes 5 and 6: one row per order, with the running total of its convênio in the log.
void WriteOrderRows(DataModule &dm, ProgressDisplay &progress, StagingTransaction &staging, Settlement settlement,
                    const StatementRequest &request, const ReportWorkflow &workflow)
{
    ClientDataset &rows = dm.CDS2;
    const int count = rows.recordCount();
    dm.FeConv.setCommandText(FeConvColumns + "order by CONVENIO, DATA");
    // convenioTotal restarts with each convênio; grandTotal runs across them all.
    double grandTotal = 0, convenioTotal = 0;
    // A refused row is described when its block reaches the server, from the order it was made of.
    // The settled statement stops at a refused row: the refusal is the build's error.
    DataModule::FeConvRefusalDescription describe;
    // For the settled statement describe stays empty.
    if (settlement == Settlement::Unsettled)
        describe = [&](const SourceRow &order, int number, const DatabaseError &error) {
            WriteRefusedOrder(order, number, request, workflow, progress, error.message());
        };
    // Declared before FeConv is opened and kept until the function returns, so it spans every post
    // and the close below.
    const DescribingFeConvRefusals describing(dm, describe);
    dm.FeConv.openForAppend();
    rows.first();
    // Taken from the first row, so the first comparison in the loop does not reset the total.
    QString convenio = rows.text("CONVENIO");
    for (int n = 1; !rows.eof(); ++n) {
        progress.Step(QStringLiteral("Pedido"), n, count);
        // OrderStatementQuery always orders by convênio, so each change means a new group and the
        // running total starts again.
        if (rows.text("CONVENIO") != convenio) {
            convenio = rows.text("CONVENIO");
            convenioTotal = 0;
        }
        progress.LetMessagesRun();
        progress.appendLine(LogRule);
        progress.appendLine(QStringLiteral("-> Convênio: ") + convenio);
        // The log shows the convênio's running total after each order: orders of 40.00 and 60.00
        // log 40.00, then 100.00.
        const double charged = rows.number("PRECOFINAL");
        convenioTotal += charged;
        ClientDataset &row = dm.FeConv;
        row.append();
        SetOrderColumns(row, rows, request, workflow);
        row.setValue("PEDIDO", (rows.text("ESTACAO") + u'.' + rows.text("NPEDIDO")).left(15));
        row.setValue("PRUNIT", rows.value("DESCONTO"));
        row.setValue("PRTOTAL", rows.value("PRECOTOTAL"));
        // TOTVALOR holds this order's own final price, not a convênio total as in the formula
        // statements.
        row.setValue("TOTVALOR", rows.value("PRECOFINAL"));
        // A refused row stays out of the table; its amount stays in the totals.
        row.post();
        staging.keepFresh();
        grandTotal += charged;
        LogConvenioTotal(progress, convenioTotal);
        rows.next();
    }
    dm.FeConv.close();
    LogGrandTotal(progress, grandTotal);
}

void BuildFormulaStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                           const StatementRequest &request, Settlement settlement)
{
    CloseOnExit closing{&dm.CDS2, &dm.FeConv, &dm.ParamEsp};
    StagingTransaction staging(dm.sqlcon1);
    const bool found = FindRows(dm, progress, request, workflow, [&](const UserPeriod &period) {
        return FormulaStatementQuery(settlement, request, workflow.ConvenioFilter, period.initial, period.final);
    });
    // When nothing is found, FindRows has already ended the progress; the staging is finished in
    // both cases.
    if (found) {
        WriteFormulaRows(dm, progress, staging, settlement, request, workflow);
        progress.EndProgress();
    }
    staging.finish();
}

void BuildOrderStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                         const StatementRequest &request, Settlement settlement)
{
    CloseOnExit closing{&dm.CDS2, &dm.FeConv, &dm.ParamEsp};
    StagingTransaction staging(dm.sqlcon1);
    const bool found = FindRows(dm, progress, request, workflow, [&](const UserPeriod &period) {
        // The settled statement takes the convênio stored with the period.
        if (settlement == Settlement::Settled)
            workflow.ConvenioFilter = period.description.left(40);
        return OrderStatementQuery(settlement, request, workflow.ConvenioFilter, period.initial, period.final);
    });
    if (found) {
        WriteOrderRows(dm, progress, staging, settlement, request, workflow);
        progress.EndProgress();
    }
    staging.finish();
}

} // namespace

UserPeriod BeginFeConvBuild(DataModule &dm, ProgressDisplay &progress, const QString &sessionUser,
                            const QString &reportTitle, const QString &firstLine)
{
    progress.BeginProgress();
    // FeConv is closed before the user's rows are deleted.
    dm.FeConv.close();
    // Other users' statements and lists stay: each user's report shows his own rows.
    dm.sqlcon1.execute("delete from RP_FECONV where USUARIO = '" + SqlQuote(sessionUser) + "'");
    progress.ShowLog();
    progress.appendLine(firstLine);
    // A row the server refuses is described in this build's log.
    dm.log = &progress;
    dm.sessionUser = sessionUser;
    dm.reportTitle = reportTitle;
    // Read after the delete and after the log is set up.
    return ReadUserPeriod(dm, sessionUser);
}

QString FormulaStatementQuery(Settlement settlement, const StatementRequest &request, const QString &convenio,
                              const QString &initial, const QString &final)
{
    QString sql = "SELECT A.convenio, A.nome, A.fone, A.estacao, A.npedido, A.datapedido, B.NFormula, "
                  "B.nomeformula, B.Formula, B.qderotulos, B.precoformula, C.datainicial, C.datafinal FROM PEDIDOS "
                  "A, PEDIFORM B, PARAMESP C ";
    // The period bounds the order date, unlike the continuous-use list, which uses the next-order
    // date.
    sql += "WHERE A.ESTACAO=B.ESTACAO AND A.NPEDIDO=B.NPEDIDO AND C.usuario = '" + SqlQuote(request.sessionUser)
           + "' AND " + "A.DATAPEDIDO BETWEEN '" + initial + "' AND '" + final + "' AND (B.NOMEFORMULA is not null) AND ";
    sql += ConvenioClause(settlement, request, convenio);
    // An ORDER BY is added only when every convênio is taken, which WriteFormulaRows' grouping
    // needs.
    if (convenio.isEmpty())
        sql += " order by A.CONVENIO";
    return sql;
}

QString OrderStatementQuery(Settlement settlement, const StatementRequest &request, const QString &convenio,
                            const QString &initial, const QString &final)
{
    QString sql = "SELECT A.convenio, A.nome, A.fone, A.estacao, A.npedido, A.datapedido, A.precototal, A.desconto, "
                  "A.precofinal, C.datainicial, C.datafinal FROM PEDIDOS A, PARAMESP C ";
    sql += "WHERE C.usuario = '" + SqlQuote(request.sessionUser) + "' AND " + "A.DATAPEDIDO BETWEEN '" + initial
           + "' AND '" + final + "' AND ";
    sql += ConvenioClause(settlement, request, convenio);
    // The kind filter applies to the order statements only; the formula query has none.
    if (request.kind == u"M")
        sql += " and (Upper(A.Importado) = 'M' )";
    else if (request.kind == u"R")
        sql += " and (Upper(A.Importado) = 'R' )";
    sql += " order by A.CONVENIO";
    return sql;
}

void BuildUnsettledFormulaStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                                    const StatementRequest &request)
{
    BuildFormulaStatement(dm, progress, workflow, request, Settlement::Unsettled);
}

void BuildSettledFormulaStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                                  const StatementRequest &request)
{
    BuildFormulaStatement(dm, progress, workflow, request, Settlement::Settled);
}

void BuildUnsettledOrderStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                                  const StatementRequest &request)
{
    BuildOrderStatement(dm, progress, workflow, request, Settlement::Unsettled);
}

void BuildSettledOrderStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                                const StatementRequest &request)
{
    BuildOrderStatement(dm, progress, workflow, request, Settlement::Settled);
}

QString StatementDiagnosticFilePath()
{
    return MapWindowsPath(QStringLiteral("C:\\ZEPHIRON\\DIAGNOSTICO.TXT"));
}
