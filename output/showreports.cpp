/*
 * Builds the SQL filter texts that pick the signed-in user's staged rows, sometimes narrowed by
 * report title or convênio, and runs the report that shows those rows. ShowListReport and
 * ShowStatementReport each filter a DataModule dataset and reopen it. When it holds no rows they
 * show a numbered no-data message; otherwise they apply the page settings and call RunReport by
 * name. Afterwards they drop the ListPed or FeConv filter and close any dataset a preview left
 * partly read, so its next reader opens it afresh.
 */
#include "output/showreports.h"

#include "data/format.h"
#include "platform/messages.h"

QString NoDataMessage(int number)
{
    return QStringLiteral("(%1) Dados não encontrados para gerar o relatório.").arg(number);
}

QString OwnRowsFilter(const QString &sessionUser)
{
    // The user is upper-cased to match UPPER(USUARIO), so "ana" and "Ana" select the same rows:
    // "(UPPER(USUARIO) = 'ANA')".
    return "(UPPER(USUARIO) = '" + SqlQuote(sessionUser.toUpper()) + "')";
}

QString DeliveriesFilter(const QString &sessionUser)
{
    return OwnRowsFilter(sessionUser);
}

QString OrderListFilter(const QString &sessionUser, const QString &reportTitle)
{
    return "(UPPER(USUARIO) = '" + SqlQuote(sessionUser.toUpper()) + "') and OBSERVACAO = '" + SqlQuote(reportTitle)
           + "'";
}

QString ContinuousUseFilter(const QString &sessionUser, const QString &reportTitle, const QString &convenioFilter)
{
    // Only the title's first 30 characters are compared. The convênio clause is added only when
    // the box is non-empty, so an empty box matches every convênio.
    QString filter = "(UPPER(USUARIO) = '" + SqlQuote(sessionUser.toUpper()) + "') and  (OBSERVACAO = '"
                     + SqlQuote(reportTitle.left(30)) + "')";
    if (!convenioFilter.isEmpty())
        filter += " and CONVENIO = '" + SqlQuote(convenioFilter) + "'";
    return filter;
}

namespace {

// Reads the dataset afresh: a report shows what the server holds, never rows a build left
// in the cache. Only its first rows are read here, the rest as the pages need them. False
// (after the message) when it holds no row.
bool HasRows(ClientDataset &dataset, int message)
{
    dataset.close();
    dataset.openOnDemand();
    if (!dataset.isEmpty())
        return true;
    ShowMessage(NoDataMessage(message));
    return false;
}

// A preview closed before its last page leaves rows unread: no reading stays open on the
// server, and whoever reads the dataset next opens it afresh.
void CloseIfPartlyRead(ClientDataset &dataset)
{
    if (!dataset.allRead())
        dataset.close();
}

void Filter(ClientDataset &dataset, const QString &text)
{
    // The filter is switched off, its text replaced, then switched on again, so the new text is
    // applied rather than added to the old one.
    dataset.setFiltered(false);
    dataset.setFilter(text);
    dataset.setFiltered(true);
}

} // namespace

void ShowListReport(const ReportViewer &viewer, const QString &panelName, int code)
{
    DataModule &dm = viewer.dm;
    QString name;
    const QString panel = panelName.toUpper();
    // The panel name is compared upper-cased, so "PainelRED" matches. Only code 1 of that panel is
    // the delivery list.
    const bool delivery = panel == u"PAINELRED" && code == 1;
    const bool periodo = panel == u"PAINELPERIODO";
    if (delivery) {
        Filter(dm.ListEntr, DeliveriesFilter(viewer.sessionUser));
        name = QStringLiteral("EntregaDomic1");
    }
    if (periodo && (code == 4 || code == 8)) {
        Filter(dm.ListPed, OrderListFilter(viewer.sessionUser, viewer.reportTitle));
        name = code == 4 ? QStringLiteral("ListPed") : QStringLiteral("ListPed2");
    }
    // A code with no report, such as PainelPeriodo code 9, keeps show true but leaves name empty,
    // so nothing runs. Code 11 reads Indicacoes without setting a filter.
    bool show = true;
    if (delivery)
        show = HasRows(dm.ListEntr, 4);
    else if (periodo && code == 4)
        show = HasRows(dm.ListPed, 5);
    else if (periodo && code == 8)
        show = HasRows(dm.ListPed, 6);
    else if (periodo && code == 11) {
        show = HasRows(dm.Indicacoes, 7);
        name = QStringLiteral("IndicacoesMedicas");
    }
    if (show && !name.isEmpty()) {
        viewer.rm.ApplyPageSettings();
        viewer.rm.RunReport(name);
    }
    // ListPed's filter is dropped even when another dataset was used, and each dataset is closed
    // only if rows were left unread.
    dm.ListPed.setFiltered(false);
    for (ClientDataset *dataset : {&dm.ListEntr, &dm.ListPed, &dm.Indicacoes})
        CloseIfPartlyRead(*dataset);
}

void ShowStatementReport(const ReportViewer &viewer, int periodoCode, int periodo3Code, const QString &convenioFilter)
{
    DataModule &dm = viewer.dm;
    const QString convenio = convenioFilter.left(40);
    const QString filter = ContinuousUseFilter(viewer.sessionUser, viewer.reportTitle, convenio);
    dm.FeConv.setFiltered(false);
    // Codes 7 and 72 filter by user, title and convênio, and sort by characters 7–8, then 4–5,
    // then 1–2 of FORMULA.
    if (periodoCode == 7 || periodoCode == 72) {
        dm.FeConv.close();
        dm.FeConv.setFilter(filter);
        dm.FeConv.setFiltered(true);
        dm.FeConv.setCommandText(
            "select CODIGO, USUARIO, CONVENIO, CLIENTE, TELEFONE, PEDIDO, DATA, FORMULA, QDE, PRUNIT, PRTOTAL, "
            "DATAINICIAL, DATAFINAL, TOTQDE, TOTVALOR, OBSERVACAO from RP_FECONV order by SUBSTRING(FORMULA FROM 7 "
            "FOR 2)||SUBSTRING(FORMULA FROM 4 FOR 2)||SUBSTRING(FORMULA FROM 1 FOR 2)");
    } else if (periodoCode == 2 || periodoCode == 3 || periodoCode == 5 || periodoCode == 6) {
        // RP_FECONV keeps every user's last statement or list: the user sees his own.
        dm.FeConv.close();
        dm.FeConv.setFilter(OwnRowsFilter(viewer.sessionUser));
        dm.FeConv.setFiltered(true);
    } else if (periodo3Code == 1) {
        dm.ComponI.close();
    }
    dm.FeConv.close();
    dm.FeConv.openOnDemand();
    // When periodo3Code is 1, an empty FeConv still goes on to run CurvABC.
    if (dm.FeConv.isEmpty() && periodo3Code != 1) {
        ShowMessage(NoDataMessage(8));
        dm.FeConv.setFiltered(false);
        return;
    }
    viewer.rm.ApplyPageSettings();
    // Any nonzero periodo3Code runs CurvABC, whatever periodoCode is. PeriodoCodes 2, 3 and any
    // unlisted code run FeConvNaoQuitFormulas.
    if (periodo3Code != 0)
        viewer.rm.RunReport(QStringLiteral("CurvABC"));
    else if (periodoCode == 5 || periodoCode == 6)
        viewer.rm.RunReport(QStringLiteral("FechamentoConv"));
    else if (periodoCode == 7)
        viewer.rm.RunReport(QStringLiteral("UsoContinuo"));
    else if (periodoCode == 72)
        viewer.rm.RunReport(QStringLiteral("UsoContinuo2"));
    else
        viewer.rm.RunReport(QStringLiteral("FeConvNaoQuitFormulas"));
    dm.FeConv.setFiltered(false);
    CloseIfPartlyRead(dm.FeConv);
}
