/*
 * Fills RP_LISTPED with one row per order of the user's period, listed either by attendant or by
 * order date. Each builder first deletes its user's earlier rows inside a staging transaction. It
 * then composes a statement from the workflow flags, the request and the period read for the user,
 * and opens it into CDS2. WriteRows copies each order into ListPed and logs it on the progress
 * display. Closing runs only when rows were written: it closes the datasets and clears the
 * workflow's four filters. Only the attendant builder catches a refused statement, which it writes
 * to the diagnostic file.
 */
#include "reports/orderlists.h"

#include "data/columns.h"
#include "data/format.h"
#include "data/staging.h"
#include "reports/userperiod.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/privatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The order's own formula count when it is above zero, otherwise the sum of its items' quantities;
// the trailing comma lets the next column follow the fragment directly.
const QString QdeFormulas = QStringLiteral(
    "case when(pedidos.qdeformulas > 0) then pedidos.qdeformulas else (Select Sum(Itens.Qde) from  Itens where "
    "Itens.NPedido = Pedidos.NPedido and Itens.Estacao = Pedidos.Estacao group by Itens.Estacao, Itens.NPedido) end "
    "QdeFormulas, ");

// The dates go into the text without SqlQuote, so they must already be in the form the server
// takes; ByPaymentDate switches the filtered column from the order date to the payment date.
QString PeriodClause(const ReportWorkflow &workflow, const QString &initial, const QString &final)
{
    const QString column = workflow.ByPaymentDate ? QStringLiteral("pedidos.datapagamento")
                                                  : QStringLiteral("pedidos.datapedido");
    return " and (" + column + " BETWEEN '" + initial + "' AND '" + final + "')";
}

// Shows the progress panel and closes any result CDS2 still holds from an earlier build.
void Opening(DataModule &dm, ProgressDisplay &progress)
{
    progress.BeginProgress();
    dm.CDS2.close();
}

// The waiting line stays until WriteRows clears the log to start listing orders.
void StartLog(ProgressDisplay &progress)
{
    progress.ClearLog();
    progress.ShowLog();
    progress.appendLine(QStringLiteral("Procurando pedidos. Por favor aguarde..."));
}

// Writes the listed orders into RP_LISTPED, one row per order of CDS2.
void WriteRows(DataModule &dm, ProgressDisplay &progress, StagingTransaction &staging, const ReportWorkflow &workflow,
               const OrderListRequest &request, const std::function<QString(const ClientDataset &)> &logEntry)
{
    ClientDataset &rows = dm.CDS2;
    // Read once, so the gauge maximum, each step's total and the closing count all use the same
    // number.
    const int count = rows.recordCount();
    progress.SetRowCount(count);
    progress.LetMessagesRun();
    progress.ClearLog();
    rows.first();
    dm.ListPed.openForAppend();
    // n starts at 1 because Step takes a 1-based row.
    for (int n = 1; !rows.eof(); ++n) {
        progress.Step(QStringLiteral("Pedido"), n, count);
        progress.appendLine(LogRule);
        progress.appendLine(logEntry(rows));
        dm.ListPed.append();
        ClientDataset &row = dm.ListPed;
        row.setValue("USUARIO", request.sessionUser);
        row.setValue("ESTACAO", rows.value("ESTACAO"));
        row.setValue("NPEDIDO", rows.value("NPEDIDO"));
        row.setValue("DATAPEDIDO", rows.value("DATAPEDIDO"));
        // The attendant is stored upper-cased, the same way the attendant statement compares it.
        row.setValue("ATENDENTE", rows.text("RECEBIDOPOR").toUpper());
        row.setValue("CLIENTE", rows.value("NOME"));
        row.setValue("QDE_FORMULAS", rows.value("QDEFORMULAS"));
        row.setValue("DESCONTO", rows.value("DESCONTO"));
        row.setValue("PRECO_TOTAL", rows.value("PRECOTOTAL"));
        row.setValue("PRECO_FINAL", rows.value("PRECOFINAL"));
        row.setValue("SINAL", rows.value("SINAL"));
        row.setValue("VALORRESTANTE", rows.value("VALORRESTANTE"));
        // The report title tags the row; BuildOrderListByDate deletes the user's rows by finding
        // this title in OBSERVACAO.
        row.setValue("OBSERVACAO", workflow.ReportTitle);
        row.post();
        staging.keepFresh();
        progress.LetMessagesRun();
        rows.next();
    }
    progress.appendLine(LogRule);
    progress.appendLine(QStringLiteral("Quantidade de Pedidos: ") + QString::number(count));
    progress.appendLine(LogRule);
}

// Clearing the four filters means the next build runs without them unless the window sets them
// again; the empty and refused paths skip this and leave the filters as they were.
void Closing(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow)
{
    dm.CDS2.close();
    dm.ListPed.close();
    workflow.ExcludeConvenio = false;
    workflow.ByPaymentDate = false;
    workflow.OnlyUnpaid = false;
    workflow.OnlyPaid = false;
    progress.EndProgress();
}

// False when the file could not be written.
bool WriteDiagnosticFile(const QString &statement)
{
    const QString path = DiagnosticFilePath();
    // The folder is made first, since the file's folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        WriteWholeFile(path, statement.toUtf8() + '\n');
        return true;
    } catch (const std::runtime_error &) {
        return false;
    }
}

} // namespace

QString DiagnosticFilePath()
{
    return MapWindowsPath(QStringLiteral("c:\\zephiron\\diag.txt"));
}

QString OrderListByAttendantStatement(const ReportWorkflow &workflow, const OrderListRequest &request,
                                      const QString &initial, const QString &final)
{
    // settleInQuoteOption "S" switches every branch from 'Pedido' orders to 'Orçam' quotes.
    const bool quotes = request.settleInQuoteOption == u"S";
    QString sql;
    // A filter that is empty or only blanks lists every attendant, and only then do OnlyPaid and
    // OnlyUnpaid apply; ExcludeConvenio applies in both cases.
    if (workflow.AttendantFilter.simplified().remove(u' ').isEmpty()) {
        // For orders, PrecoFinal adds the delivery fee from entregar when the order has one:
        // precototal 100, desconto 10 and taxa 5 give 95, and with no entregar row 90; quotes
        // never add it.
        if (quotes)
            sql = "select pedidos.Estacao, pedidos.Npedido , pedidos.Nome, pedidos.recebidopor, " + QdeFormulas
                  + "pedidos.precototal, pedidos.desconto, pedidos.precototal - pedidos.desconto precofinal, "
                    "pedidos.datapedido, pedidos.sinal, pedidos.valorrestante from pedidos where "
                    "(pedidos.TIPOPEDIDO = 'Orçam') AND PEDIDOS.PRECOFINAL > 0 ";
        else
            sql = "select pedidos.Estacao, pedidos.Npedido, pedidos.Nome, pedidos.recebidopor, case "
                  "when(pedidos.qdeformulas > 0) then pedidos.qdeformulas else (Select Sum(Itens.Qde) from Itens "
                  "where Itens.NPedido = Pedidos.NPedido and Itens.Estacao = Pedidos.Estacao group by Itens.Estacao, "
                  "Itens.NPedido) end QdeFormulas, pedidos.precototal, pedidos.desconto, case when (select taxa from "
                  "entregar where entregar.estacao=pedidos.estacao and entregar.pedido=pedidos.npedido) is null   then "
                  "pedidos.precototal - pedidos.desconto   else pedidos.precototal - pedidos.desconto + (select taxa "
                  "from entregar where entregar.estacao=pedidos.estacao and entregar.pedido=pedidos.npedido) end "
                  "PrecoFinal, pedidos.datapedido, pedidos.sinal, pedidos.valorrestante from pedidos where "
                  "(pedidos.TIPOPEDIDO = 'Pedido') AND PEDIDOS.PRECOFINAL > 0 ";
        if (workflow.ExcludeConvenio)
            sql += " and (pedidos.convenio is null or pedidos.convenio = ' ')";
        if (workflow.OnlyPaid)
            sql += " and (pedidos.datapagamento is not null)";
        if (workflow.OnlyUnpaid)
            sql += " and (pedidos.datapagamento is null)";
    } else {
        sql = "select pedidos.Estacao, pedidos.Npedido , pedidos.Nome, pedidos.recebidopor, " + QdeFormulas
              + "pedidos.precototal, pedidos.desconto, pedidos.precototal - pedidos.desconto precofinal, "
                "pedidos.datapedido, pedidos.sinal, pedidos.valorrestante from pedidos  where ";
        // The single attendant is matched without regard to case by upper-casing both sides.
        sql += quotes ? "(pedidos.TIPOPEDIDO = 'Orçam') AND PEDIDOS.PRECOFINAL > 0 and Upper(pedidos.recebidopor) = '"
                      : "(pedidos.TIPOPEDIDO = 'Pedido') and (PEDIDOS.PRECOFINAL > 0) and Upper(pedidos.recebidopor) = '";
        sql += SqlQuote(workflow.AttendantFilter.toUpper()) + "' ";
        if (workflow.ExcludeConvenio)
            sql += " and (pedidos.convenio is null or pedidos.convenio = ' ')";
    }
    sql += PeriodClause(workflow, initial, final);
    // Kind "M" or "R" keeps only orders whose Importado has that letter; any other kind, empty
    // included, adds no filter.
    if (request.kind == u"M")
        sql += " and (Upper(pedidos.Importado) = 'M' )";
    else if (request.kind == u"R")
        sql += " and (Upper(pedidos.Importado) = 'R' )";
    // Sorting by attendant first keeps each attendant's orders together, ordered by date within.
    sql += " order by RecebidoPor, datapedido";
    return sql;
}

QString OrderListByDateStatement(const ReportWorkflow &workflow, const OrderListRequest &request,
                                 const QString &initial, const QString &final)
{
    QString sql = "select pedidos.Estacao, pedidos.Npedido , pedidos.Nome, pedidos.recebidopor, " + QdeFormulas
                  + "pedidos.precototal, pedidos.desconto, pedidos.precototal - pedidos.desconto precofinal, "
                    "pedidos.datapedido, pedidos.sinal, pedidos.valorrestante from pedidos where ";
    // Replacement orders ('Repos') are listed with either orders or quotes.
    sql += request.settleInQuoteOption == u"S" ? "(pedidos.TIPOPEDIDO = 'Orçam' or pedidos.TIPOPEDIDO = 'Repos') "
                                               : "(pedidos.TIPOPEDIDO = 'Pedido' or pedidos.TIPOPEDIDO = 'Repos') ";
    // Here an empty convênio also counts as none, besides NULL and a single blank.
    if (workflow.ExcludeConvenio)
        sql += " and (pedidos.convenio is null or pedidos.convenio = ' ' or pedidos.convenio = '')";
    if (workflow.OnlyPaid)
        sql += " and (pedidos.datapagamento is not null)";
    sql += PeriodClause(workflow, initial, final);
    // Revenda here also takes Importado 'P'.
    if (request.kind == u"M")
        sql += " and (Upper(pedidos.Importado) = 'M' )";
    else if (request.kind == u"R")
        sql += " and (Upper(pedidos.Importado) = 'R' or Upper(pedidos.Importado) = 'P' )";
    sql += " order by datapedido";
    return sql;
}

bool BuildOrderListByAttendant(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                               const OrderListRequest &request)
{
    CloseOnExit closing{&dm.CDS2, &dm.ListPed, &dm.ParamEsp};
    Opening(dm, progress);
    StagingTransaction staging(dm.sqlcon1);
    // Only the user's own rows: another workstation's list may be on its screen right now.
    dm.sqlcon1.execute("delete from RP_LISTPED where USUARIO = '" + SqlQuote(request.sessionUser) + "'");
    StartLog(progress);
    // The period is stored per user and is read just before the statement is composed.
    const UserPeriod period = ReadUserPeriod(dm, request.sessionUser);
    const QString statement = OrderListByAttendantStatement(workflow, request, period.initial, period.final);
    // Only opening the statement is guarded: a failure while writing rows propagates out of this
    // builder.
    try {
        dm.OpenCDS2(statement);
    } catch (const DatabaseError &error) {
        // The statement goes to the diagnostic file for the support staff; the build
        // stops here with the window usable again. Where the file cannot be written, the
        // server's own message is all there is to show.
        if (WriteDiagnosticFile(statement))
            ShowMessage(QStringLiteral("Erro: Ver ") + DiagnosticFilePath());
        else
            ShowMessage(error.message());
        staging.finish();
        progress.EndProgress();
        return false;
    }
    // An empty result still returns true; Closing is skipped, so the workflow filters stay set.
    if (dm.CDS2.isEmpty()) {
        staging.finish();
        progress.EndProgress();
        return true;
    }
    WriteRows(dm, progress, staging, workflow, request, [](const ClientDataset &row) {
        return QStringLiteral("-> Atendente: ") + row.text("RECEBIDOPOR").left(40) + u'\r'
               + QStringLiteral("   Pedido: ") + row.text("ESTACAO") + u'.' + row.text("NPEDIDO");
    });
    staging.finish();
    Closing(dm, progress, workflow);
    return true;
}

void BuildOrderListByDate(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                          const OrderListRequest &request)
{
    CloseOnExit closing{&dm.CDS2, &dm.ListPed, &dm.ParamEsp};
    Opening(dm, progress);
    StagingTransaction staging(dm.sqlcon1);
    // Only this user's rows whose OBSERVACAO contains the report title are deleted. REPLACE
    // removes the title, so the text changes exactly when the title occurs in it: 'Lista por Data'
    // with that title becomes '' and the row goes, while rows of other titles stay.
    dm.sqlcon1.execute("delete from RP_LISTPED where USUARIO = '" + SqlQuote(request.sessionUser)
                       + "' and (OBSERVACAO <> REPLACE(OBSERVACAO,'" + SqlQuote(workflow.ReportTitle) + "',''))");
    StartLog(progress);
    const UserPeriod period = ReadUserPeriod(dm, request.sessionUser);
    // Unlike the attendant list, a refused statement is not caught here and leaves the builder as
    // an exception.
    dm.OpenCDS2(OrderListByDateStatement(workflow, request, period.initial, period.final));
    if (dm.CDS2.isEmpty()) {
        staging.finish();
        progress.EndProgress();
        return;
    }
    WriteRows(dm, progress, staging, workflow, request, [](const ClientDataset &row) {
        return QStringLiteral("-> Pedido: ") + row.text("ESTACAO") + u'.' + row.text("NPEDIDO");
    });
    staging.finish();
    Closing(dm, progress, workflow);
}
