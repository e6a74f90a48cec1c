/*
 * Builds the continuous-use call list into RP_FECONV and turns the session user's RP_FECONV rows
 * into semicolon-separated lines. BuildContinuousUseList starts with BeginFeConvBuild, which
 * deletes the user's earlier rows and reads his period. It then opens ContinuousUseQuery into CDS2
 * and appends one FeConv row per result through AppendRow, all inside one StagingTransaction.
 * ContinuousUseCsvLines reads those rows back through SQLQuery5 and parses FORMULA, which
 * AppendRow filled with the next-order date as dd/mm/yy text. The list must therefore be built
 * before the file; otherwise the parse raises. ContinuousUseCsvPath names the file down to the
 * minute.
 */
#include "reports/continuoususe.h"

#include "data/format.h"
#include "data/staging.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "reports/userperiod.h"

namespace {

// The data module gives CODIGO.
void AppendRow(DataModule &dm, const StatementRequest &request, const ReportWorkflow &workflow)
{
    // Reads whichever CDS2 row is current, so the caller positions it first; FeConv must already
    // be open for append.
    const ClientDataset &formula = dm.CDS2;
    ClientDataset &row = dm.FeConv;
    row.append();
    row.setValue("USUARIO", request.sessionUser.left(40));
    row.setValue("OBSERVACAO", workflow.ReportTitle.left(30));
    row.setValue("CLIENTE", formula.value("NOME"));
    row.setValue("TELEFONE", formula.value("FONE"));
    // PEDIDO is station, a point and the order number, cut to 15 characters: station "01" and
    // order "12345" give "01.12345".
    row.setValue("PEDIDO", (formula.text("ESTACAO") + u'.' + formula.text("NPEDIDO")).left(15));
    row.setValue("DATA", formula.value("DATAPEDIDO"));
    row.setValue("DATAINICIAL", formula.value("DATAINICIAL"));
    row.setValue("DATAFINAL", formula.value("DATAFINAL"));
    // The report orders by the characters of this text and the file reads it back: always dd/mm/yy.
    row.setValue("FORMULA", FormatDate(QStringLiteral("dd/mm/yy"), formula.date("DATAPROXPED")));
    // The formula's price goes in whole; unlike the convênio statements, nothing is divided by
    // labels here.
    row.setValue("PRTOTAL", formula.value("PRECOFORMULA"));
    row.setValue("CONVENIO", formula.value("CONVENIO"));
    row.post();
}

// A null or invalid date becomes an empty column rather than a formatted text.
QString DateText(const QDate &date)
{
    return date.isValid() ? FormatDate(QStringLiteral("dd/mm/yy"), date) : QString();
}

} // namespace

// Joins PEDIDOS and PEDIFORM on station and order number and takes the session user's PARAMESP
// row. The period bounds the next-order date, not the order date. Both bounds are inserted as the
// caller gives them.
QString ContinuousUseQuery(const StatementRequest &request, const QString &initial, const QString &final)
{
    QString sql = "SELECT A.nome, A.fone, A.estacao, A.npedido, A.datapedido, B.dataproxped, C.datainicial, "
                  "C.datafinal, b.precoformula, a.convenio FROM PEDIDOS A, PEDIFORM B, PARAMESP C ";
    sql += "WHERE C.usuario = '" + SqlQuote(request.sessionUser) + "' AND " + "B.DATAPROXPED BETWEEN '" + initial
           + "' AND '" + final + "' AND ";
    // With the option "S", quotes ('Orçam') are taken instead of orders; reorders ('Repos') are
    // taken either way.
    sql += request.settleInQuoteOption == u"S"
               ? "(A.TIPOPEDIDO = 'Orçam' or A.TIPOPEDIDO = 'Repos') AND (A.ESTACAO=B.ESTACAO) and "
                 "(A.NPEDIDO=B.NPEDIDO) and (B.DATAPROXPED is not null) "
               : "(A.TIPOPEDIDO = 'Pedido' or A.TIPOPEDIDO = 'Repos') AND (A.ESTACAO=B.ESTACAO) and "
                 "(A.NPEDIDO=B.NPEDIDO) and (B.DATAPROXPED is not null) ";
    // "M" or "R" keeps only orders whose IMPORTADO matches, ignoring case; any other kind takes
    // every order.
    if (request.kind == u"M")
        sql += " and (Upper(A.Importado) = 'M' )";
    else if (request.kind == u"R")
        sql += " and (Upper(A.Importado) = 'R' )";
    sql += " order by B.DATAPROXPED";
    return sql;
}

void BuildContinuousUseList(DataModule &dm, ProgressDisplay &progress, const ReportWorkflow &workflow,
                            const StatementRequest &request)
{
    CloseOnExit closing{&dm.CDS2, &dm.FeConv, &dm.ParamEsp};
    StagingTransaction staging(dm.sqlcon1);
    const UserPeriod period = BeginFeConvBuild(dm, progress, request.sessionUser, workflow.ReportTitle,
                                               QStringLiteral("Preparando relatório. Por favor aguarde..."));
    dm.OpenCDS2(ContinuousUseQuery(request, period.initial, period.final));
    ClientDataset &rows = dm.CDS2;
    // By this point BeginFeConvBuild has already deleted the user's old rows, so an empty result
    // leaves the list empty. FeConv is never opened.
    if (rows.isEmpty()) {
        staging.finish();
        progress.EndProgress();
        return;
    }
    const int count = rows.recordCount();
    progress.SetRowCount(count);
    progress.LetMessagesRun();
    progress.ClearLog();
    // A refused row is named when its block reaches the server, from the order it was made of.
    DescribingFeConvRefusals naming(dm, [](const SourceRow &order, int, const DatabaseError &) {
        ShowMessage(order.text("ESTACAO") + u'.' + order.text("NPEDIDO") + " - " + order.text("NOME"));
    });
    dm.FeConv.openForAppend();
    rows.first();
    for (int n = 1; !rows.eof(); ++n) {
        progress.Step(QStringLiteral("Pedido"), n, count);
        progress.LetMessagesRun();
        const QString order = rows.text("ESTACAO") + u'.' + rows.text("NPEDIDO");
        progress.appendLine(order + " / " + rows.text("NOME"));
        // A lost connection is rethrown and ends the build. Any other DatabaseError cancels the
        // pending append, so FeConv can take the next order.
        try {
            AppendRow(dm, request, workflow);
        } catch (const DatabaseError &error) {
            if (IsConnectionLost(error.message()))
                throw;
            // The row could not be made (its key, say): it is left out.
            dm.FeConv.cancel();
            ShowMessage(order + " - " + rows.text("NOME"));
        }
        // Runs after every order, whether its row was appended or left out.
        staging.keepFresh();
        rows.next();
    }
    dm.FeConv.close();
    staging.finish();
    progress.EndProgress();
}

// Only rows whose USUARIO matches the name cut to 40 characters are read, the way AppendRow stores
// it. They come in client and telephone order, not by next-order date.
QStringList ContinuousUseCsvLines(DataModule &dm, ProgressDisplay &progress, const QString &sessionUser)
{
    ClientDataset &rows = dm.SQLQuery5;
    CloseOnExit closing{&rows};
    rows.close();
    // RP_FECONV keeps every user's last statement or list: the file takes the user's own.
    rows.setCommandText("SELECT cliente, telefone, pedido, data, formula, convenio, prtotal FROM RP_FECONV where "
                        "USUARIO = '" + SqlQuote(sessionUser.left(40)) + "' order by cliente, telefone");
    rows.open();
    QStringList lines{QStringLiteral("CLIENTE;TELEFONE;N_PEDIDO;DATA_PEDIDO;DATA_PROX_PED;CONVÊNIO;PREÇO_FÓRMULA")};
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString nextOrder = rows.text("FORMULA");
        QDate next;
        try {
            // A failed parse discards every line built so far; the new error quotes the text that
            // could not be read.
            next = ParseShortDate(nextOrder);
        } catch (const ConversionError &) {
            throw ConversionError("Não foi possível gerar o arquivo: \"" + nextOrder
                                  + "\" não é uma data de próximo pedido. Monte antes a lista de uso contínuo.");
        }
        // Seven columns joined by ';', in the header's order; PRTOTAL has two decimals, so 12.5
        // gives "12.50".
        lines << QStringList{rows.text("CLIENTE"), rows.text("TELEFONE"), rows.text("PEDIDO"),
                             DateText(rows.date("DATA")), DateText(next), rows.text("CONVENIO"),
                             FormatFloat(QStringLiteral("0.00"), rows.number("PRTOTAL"))}
                     .join(u';');
        progress.LetMessagesRun();
    }
    return lines;
}

QString ContinuousUseCsvPath(const QDateTime &moment)
{
    // Two calls within the same minute give the same name.
    return MapWindowsPath("C:\\ZEPHIRON\\USO_CONTINUO_" + FormatDateTime(QStringLiteral("dd.mm.yy_hh.nn"), moment)
                          + ".CSV");
}
