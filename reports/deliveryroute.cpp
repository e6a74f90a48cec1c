/*
 * Builds the day's home-delivery route into LISTENTR, one row per delivery in an hour range, for
 * the session user. BuildDeliveryRoute parses the date and hours first. It then deletes the user's
 * LISTENTR rows inside a StagingTransaction and opens DeliveryRouteStatement into CDS2. For each
 * delivery, LoadOrder reopens the order so that the data module's Entregar, PagPedid, Pediform and
 * Compedid rows belong to it. Each row joins order, delivery and payment fields with the route's
 * rider from a Riders cache over SQLQuery1 and the count from ControlledComponents.
 */
#include "reports/deliveryroute.h"

#include "data/columns.h"
#include "data/format.h"
#include "data/staging.h"
#include "reports/userperiod.h"

#include <QHash>

namespace {

bool IsControlled(const QVariant &controlada)
{
    // Only the first character counts, ignoring case: "Sim" and "s" are controlled, empty text is
    // not.
    return controlada.toString().left(1).toUpper() == u"S";
}

// The controlled components of the order's formulas. The data module loads the components
// of the whole order at once, whichever formula is current, so each formula takes its own
// rows out of them: every component counts once, under its formula.
int ControlledComponents(const DataModule &dm, const QString &station, int number)
{
    const ClientDataset &formulas = dm.Pediform;
    const ClientDataset &components = dm.Compedid;
    // An order without formulas opens no components.
    if (!formulas.active() || !components.active())
        return 0;
    // Column positions are looked up once so that the loops read rows by index.
    const int fStation = formulas.columnIndex(QStringLiteral("ESTACAO"));
    const int fNumber = formulas.columnIndex(QStringLiteral("NPEDIDO"));
    const int fFormula = formulas.columnIndex(QStringLiteral("NFORMULA"));
    const int cStation = components.columnIndex(QStringLiteral("ESTACAO"));
    const int cNumber = components.columnIndex(QStringLiteral("NPEDIDO"));
    const int cFormula = components.columnIndex(QStringLiteral("NFORMULA"));
    const int cControlled = components.columnIndex(QStringLiteral("CONTROLADA"));
    const auto ofOrder = [&](const QList<QVariant> &row, int stationColumn, int numberColumn) {
        // The station is compared as text and the number as an integer, so "00123" matches 123.
        return row[stationColumn].toString() == station && row[numberColumn].toInt() == number;
    };
    int count = 0;
    for (int f = 0; f < formulas.recordCount(); ++f) {
        const QList<QVariant> &formula = formulas.visibleRow(f);
        if (!ofOrder(formula, fStation, fNumber))
            continue;
        for (int c = 0; c < components.recordCount(); ++c) {
            const QList<QVariant> &component = components.visibleRow(c);
            // A component counts only under the formula with its NFORMULA. Formula 1 with
            // components "S", "S", "N" and formula 2 with one "S" give 3.
            if (ofOrder(component, cStation, cNumber) && component[cFormula].toInt() == formula[fFormula].toInt()
                && IsControlled(component[cControlled]))
                ++count;
        }
    }
    return count;
}

// The rider of each route, read once per build: the rows come sorted by route.
class Riders {
public:
    explicit Riders(ClientDataset &query) : query_(query) {}
    QString of(const QString &route)
    {
        // A route already asked about returns from the cache. An empty rider is cached as well, so
        // a route missing from ROTAS is queried only once per build.
        const auto known = riders_.constFind(route);
        if (known != riders_.constEnd())
            return *known;
        // The query is closed before its text changes, and closed again after reading, leaving
        // SQLQuery1 closed between calls.
        query_.close();
        query_.setCommandText("Select MOTOQUEIRO from ROTAS where ROTA = '" + SqlQuote(route) + "'");
        query_.open();
        // A route without a ROTAS row has no rider.
        const QString rider = query_.isEmpty() ? QString() : query_.text(QStringLiteral("MOTOQUEIRO"));
        query_.close();
        riders_.insert(route, rider);
        return rider;
    }

private:
    ClientDataset &query_;
    QHash<QString, QString> riders_;
};

void LoadOrder(DataModule &dm, const QString &station, const QString &number)
{
    // Opening the order loads its formulas, components, items, payments and deliveries.
    dm.Pedidos.close();
    // The station is quoted as text; the number goes in as a bare numeric value.
    dm.Pedidos.setCommandText("Select " + PedidosColumns + " from PEDIDOS where ESTACAO = '" + SqlQuote(station)
                              + "' and NPEDIDO = " + number);
    dm.Pedidos.open();
}

QString LogLine(int n, const QString &station, const QString &number, const QTime &hour, const QString &client)
{
    // The key is cut at 20 characters and padded to 10: "01.123" gives "01.123" followed by four
    // spaces.
    const QString key = (station + u'.' + number).left(20).leftJustified(10, u' ');
    return QString::number(n) + QStringLiteral(") Pedido: ") + key + QStringLiteral(" Hora entrega: ")
           + FormatTime(QStringLiteral("hh:nn"), hour) + u' ' + client + u' ';
}

} // namespace

QString TypedHour(const QString &typed)
{
    // Reads the typed text with ParseShortTime and writes it back as hh:nn.
    return FormatTime(QStringLiteral("hh:nn"), ParseShortTime(typed));
}

QString DeliveryRouteStatement(const DeliveryRouteRequest &request, const QString &date, const QString &initialHour,
                               const QString &finalHour)
{
    // The date and both hours are compared as text; only home deliveries (SEDEX_DOMICILIO 'D') are
    // taken.
    QString sql = "SELECT A.NOME, A.CONVENIO, A.VALORRESTANTE, A.ESTACAO, A.NPEDIDO, A.DATA_CONF_ENTREGA, "
                  "A.SITENTREGA, A.FORMAPAGAMENTO, A.LABORATORIO, B.HORA, B.ROTA, B.DATA FROM PEDIDOS A, ENTREGAR B "
                  "WHERE A.ESTACAO=B.ESTACAO AND A.NPEDIDO=B.PEDIDO AND B.DATA = '"
                  + SqlQuote(date) + "' and B.HORA BETWEEN '" + SqlQuote(initialHour) + "' and '"
                  + SqlQuote(finalHour) + "'";
    // Ordering by route first is what the Riders comment relies on. With "S", quotes take the
    // place of orders; reorders are taken either way.
    sql += request.settleInQuoteOption == u"S"
               ? " and (A.TIPOPEDIDO = 'Orçam' or A.TIPOPEDIDO = 'Repos') AND B.SEDEX_DOMICILIO = 'D' order by "
                 "B.ROTA, A.CONVENIO"
               : " and (A.TIPOPEDIDO = 'Pedido' or A.TIPOPEDIDO = 'Repos') AND B.SEDEX_DOMICILIO = 'D' order by "
                 "B.ROTA, A.CONVENIO";
    return sql;
}

void BuildDeliveryRoute(DataModule &dm, ProgressDisplay &progress, const DeliveryRouteRequest &request)
{
    // Checked before the user's rows go: a mistyped hour must not leave an empty route
    // behind, nor reach the server as a refused statement.
    const QDate day = ParseShortDate(request.date);
    const QTime initialHour = ParseShortTime(request.initialHour);
    const QTime finalHour = ParseShortTime(request.finalHour);

    CloseOnExit closing{&dm.CDS2, &dm.Pedidos, &dm.ListEntr, &dm.ParamEsp, &dm.SQLQuery1};
    progress.BeginProgress();
    StagingTransaction staging(dm.sqlcon1);
    // Only the user's own rows: another workstation's route may be on its screen right now.
    dm.sqlcon1.execute("delete from LISTENTR where USUARIO = '" + SqlQuote(request.sessionUser) + "'");
    progress.ShowLog();
    dm.ListEntr.close();
    dm.ListEntr.openForAppend();
    progress.appendLine(QStringLiteral("Procurando entregas para a data solicitada. Por favor aguarde..."));
    // Its result is not used here; ParamEsp is among the datasets closed on exit.
    ReadUserPeriod(dm, request.sessionUser);
    // The server gets the day as mm/dd/yy and the hours as hh:nn, while the rows store the parsed
    // QDate and QTime.
    dm.OpenCDS2(DeliveryRouteStatement(request, FormatDate(QStringLiteral("mm/dd/yy"), day),
                                       FormatTime(QStringLiteral("hh:nn"), initialHour),
                                       FormatTime(QStringLiteral("hh:nn"), finalHour)));
    ClientDataset &rows = dm.CDS2;
    // The user's old rows are already deleted, so an empty result leaves an empty route.
    if (rows.isEmpty()) {
        staging.finish();
        progress.EndProgress();
        return;
    }

    rows.first();
    const int count = rows.recordCount();
    progress.SetRowCount(count);
    progress.LetMessagesRun();
    progress.ClearLog();
    Riders riders(dm.SQLQuery1);
    ClientDataset &order = dm.Pedidos;
    for (int n = 1; !rows.eof(); ++n) {
        progress.Step(QStringLiteral("Pedido"), n, count);
        progress.LetMessagesRun();
        // The station is cut to 2 characters before it is used in LoadOrder and in the row.
        const QString station = rows.text(QStringLiteral("ESTACAO")).left(2);
        const QString number = rows.text(QStringLiteral("NPEDIDO"));
        LoadOrder(dm, station, number);
        if (order.isEmpty()) {
            // Another workstation deleted the order since the deliveries were read.
            rows.next();
            continue;
        }
        const ClientDataset &delivery = dm.Entregar;
        const ClientDataset &payment = dm.PagPedid;
        progress.appendLine(LogLine(n, station, number, delivery.time(QStringLiteral("HORA")),
                                    order.text(QStringLiteral("NOME"))));

        // Counted before the row is posted, so that each row reaches the server once.
        const int controlled = ControlledComponents(dm, station, order.integer(QStringLiteral("NPEDIDO")));
        // Read from the payment row that LoadOrder made current.
        const QString paymentMethod = payment.text(QStringLiteral("FORMAPAG"));
        const QString route = delivery.text(QStringLiteral("ROTA"));

        ClientDataset &row = dm.ListEntr;
        row.append();
        row.setValue("DATA", day);
        row.setValue("HORAI", initialHour);
        row.setValue("HORAF", finalHour);
        row.setValue("USUARIO", request.sessionUser);
        row.setValue("CLIENTE", order.value("NOME"));
        row.setValue("CONVENIO", order.value("CONVENIO"));
        row.setValue("VALOR", order.value("VALORRESTANTE"));
        row.setValue("ESTACAO", station);
        row.setValue("NPEDIDO", order.value("NPEDIDO"));
        row.setValue("HORARIO", delivery.value("HORA"));
        row.setValue("ROTA", delivery.value("ROTA"));
        // May open SQLQuery1, which is separate from CDS2, so the delivery loop keeps its place.
        row.setValue("MOTOQUEIRO", riders.of(route));
        row.setValue("DATAPEDIDO", order.value("DATAPEDIDO"));
        row.setValue("DATAENTREGA", delivery.value("DATA"));
        row.setValue("LOCALENTREGA", order.value("LABORATORIO"));
        row.setValue("DATA_CONF_ENTREGA", order.value("DATA_CONF_ENTREGA"));
        row.setValue("VALOR_PAGAR", delivery.value("TAXA"));
        row.setValue("SITENTREGA", order.value("SITENTREGA"));
        // A payment method that is empty or only spaces falls back to the order's own
        // FORMAPAGAMENTO.
        row.setValue("FORMAPAGAMENTO",
                     paymentMethod.trimmed().isEmpty() ? order.value("FORMAPAGAMENTO") : QVariant(paymentMethod));
        // Both columns are set only when there is at least one controlled component; otherwise
        // they keep what append gives them.
        if (controlled > 0) {
            row.setValue("MANTER_RECEITA", QStringLiteral("RET"));
            row.setValue("QDE_RECEITA_RET", controlled);
        }
        row.post();
        staging.keepFresh();
        rows.next();
    }
    // The staging is finished before the datasets close and the progress ends.
    staging.finish();
    rows.close();
    order.close();
    dm.ListEntr.close();
    progress.EndProgress();
}
