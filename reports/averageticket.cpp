/*
 * Builds the text of the average-ticket report for a period. It counts the paid orders imported as
 * 'M' and their formulas, sums their revenue and delivery fees, and then repeats the orders,
 * revenue and fees for each attendant. Every figure is read through SQLQuery5 by ReadOne, and the
 * attendant list through SQLQuery1. The wait panel steps through positions 1 to 5 and then once
 * per attendant. PrintedFigures collects the same numbers and stores them into TicketGeral and
 * TicketAtend only when the build reaches its end.
 */
#include "reports/averageticket.h"

#include "data/format.h"
#include "platform/messages.h"

namespace {

const QString Separator = QStringLiteral(" --------------------------------------");
const QString NoOrders = QStringLiteral("Não há pedidos (quitados) no período especificado.");

// The paid compounding orders of the period, as every statement of the report takes them.
struct Period {
    // Dates as mm/dd/yy text, pasted between quotes into the statements.
    QString initial; // mm/dd/yy
    QString final;
    // Ends with a space so that callers can append further " and ..." conditions.
    QString where() const
    {
        return "WHERE Pedidos.Datapedido BETWEEN '" + initial + "' AND '" + final + "' "
               + " and Pedidos.TipoPedido = 'Pedido' and Pedidos.DataPagamento is not null ";
    }
    // Joins entregar (a) to pedidos (b) by station and order number, so the statement must use
    // exactly these aliases.
    QString deliveriesWhere() const
    {
        return "WHERE b.Datapedido BETWEEN '" + initial + "' AND '" + final + "' "
               + " and b.TipoPedido = 'Pedido' and b.DataPagamento is not null "
               + " and a.estacao=b.estacao and a.pedido=b.npedido";
    }
};

QVariant ReadOne(ClientDataset &query, const QString &statement, const QString &field)
{
    CloseOnExit closing{&query};
    query.close();
    query.setCommandText(statement);
    query.open();
    // Reads the field from the current row after open; each statement is a single-row aggregate.
    return query.value(field);
}

int Count(DataModule &dm, const QString &statement)
{
    return ReadOne(dm.SQLQuery5, statement, QStringLiteral("QDETOTAL")).toInt();
}

double Sum(DataModule &dm, const QString &statement, const QString &field)
{
    return ReadOne(dm.SQLQuery5, statement, field).toDouble(); // a sum over no rows is null: 0
}

// A sum whose failure the report shows and counts as 0.
double GuardedSum(DataModule &dm, const QString &statement, const QString &field, const QString &number)
{
    try {
        return Sum(dm, statement, field);
    } catch (const DatabaseError &error) {
        // Without the server the next figures would be zeros shown as if they were right.
        if (IsConnectionLost(error.message()))
            throw;
        // number tells which figure failed: the callers pass "2" for revenue and "3" for fees.
        ShowMessage("(" + number + ") Erro em " + QChar(13) + statement);
        return 0;
    }
}

QString Money(double value)
{
    return FormatFloat(QStringLiteral("#,###,##0.00"), value);
}

QStringList HeadLines(const QDate &initial, const QDate &final, double revenue, double fees, int orders,
                      int formulas)
{
    // orders and formulas are nonzero here, because BuildAverageTicket stops before calling this
    // when either is zero.
    const double net = revenue - fees;
    return {QString(37, u' '),
            QStringLiteral("     * * *    TICKET MÉDIO   * * *    "),
            QString(38, u' '),
            "     PERÍODO: " + FormatDate("dd/mm/yy", initial) + " a " + FormatDate("dd/mm/yy", final),
            QString(51, u' '),
            Separator,
            " Faturam. Total.: R$ " + Money(revenue),
            " Taxas Entrega..: R$ " + FormatFloat("0.00", fees),
            " FATURAM. LÍQUID: R$ " + Money(net),
            Separator,
            " Qde de Pedidos.: " + FormatFloat("0", orders),
            QString(39, u' '),
            " TIC. MÉD/PEDIDO: R$ " + Money(net / orders),
            QString(39, u' '),
            Separator,
            " Qde de Fórmulas: " + FormatFloat("0", formulas),
            QString(39, u' '),
            " TIC. MÉDIO/FÓRM: R$ " + Money(net / formulas),
            QString(39, u' '),
            Separator,
            QString(39, u' '),
            QStringLiteral(" * * * TICKET MÉDIO POR ATENDENTE * * *"),
            QString(39, u' '),
            Separator};
}

QStringList AttendantBlock(const QString &attendant, int orders, double revenue, double fees)
{
    // An attendant with no orders shows 0.00 instead of dividing by zero.
    const double average = orders > 0 ? (revenue - fees) / orders : 0.0;
    return {"  Atendente: " + attendant,
            "    Faturamento Total: R$ " + Money(revenue),
            "    Taxas de Entrega.: R$ " + FormatFloat("##0.00", fees),
            "    Fat sem taxa Entr: R$ " + Money(revenue - fees),
            "    Qde de Pedidos...: " + FormatFloat("0", orders),
            QStringLiteral("  "),
            "    TICKET MÉDIO/PED.: R$ " + FormatFloat("#,##0.00", average),
            QStringLiteral("  "),
            Separator};
}

// The orders of one attendant. Those taken by nobody (a null RECEBIDOPOR) are found by
// "is null": "= ''" finds none of them, and their block would show zeros while the
// header counts them.
QString TakenBy(bool nobody, const QString &attendant)
{
    // The attendant's name is quoted with SqlQuote before it goes into the statement.
    return nobody ? QStringLiteral(" and RECEBIDOPOR is null") : " and RECEBIDOPOR = '" + SqlQuote(attendant) + "'";
}

// Orders taken by nobody have a bar of their own in the print's chart.
const QString NobodyName = QStringLiteral("(sem atendente)");

// The figures the text shows, as rows for the print: the shop's and each attendant's.
struct PrintedFigures {
    // One row per attendant, in the column order that store gives to TicketAtend.
    std::vector<QList<QVariant>> attendants;

    void addAttendant(const QString &name, int orders, double revenue, double fees)
    {
        const double average = orders > 0 ? (revenue - fees) / orders : 0.0;
        // Worked example: revenue 1000, fees 50 and 19 orders give a net of 950 and an average of
        // 50.
        attendants.push_back({name, revenue, fees, revenue - fees, orders, average});
    }

    void store(DataModule &dm, const QDate &initial, const QDate &final, double revenue, double fees, int orders,
               int formulas)
    {
        const double net = revenue - fees;
        // One row for the whole shop; like HeadLines it divides by orders and formulas, which the
        // caller has already made nonzero.
        dm.TicketGeral.openWithRows({"DATAINICIAL", "DATAFINAL", "FATURAMENTO", "TAXAS", "LIQUIDO", "PEDIDOS",
                                     "TICKETPEDIDO", "FORMULAS", "TICKETFORMULA"},
                                    {{initial, final, revenue, fees, net, orders, net / orders, formulas, net / formulas}});
        // attendants is moved into TicketAtend, which leaves the member moved-from after store.
        dm.TicketAtend.openWithRows({"ATENDENTE", "FATURAMENTO", "TAXAS", "LIQUIDO", "PEDIDOS", "TICKET"},
                                    std::move(attendants));
    }
};

// Stops with a message, the wait panel gone.
QStringList Stop(WaitDisplay &wait, const QString &message)
{
    // The empty list it returns is what BuildAverageTicket gives back on every early stop.
    wait.HideWait();
    ShowMessage(message);
    return {};
}

} // namespace

QStringList BuildAverageTicket(DataModule &dm, WaitDisplay &wait, const QDate &initial, const QDate &final,
                               const QDateTime &now)
{
    // The last build's figures are not this one's: a build that stops leaves none to print.
    dm.TicketGeral.close();
    dm.TicketAtend.close();
    // Five steps: position 1 after the date checks, then one more after each of the four figures.
    wait.ShowWait(5);
    wait.LetWaitMessagesRun();
    // final at midnight is compared with now, so a final date of today passes at any hour, while
    // tomorrow fails.
    if (QDateTime(final, QTime(0, 0)) > now)
        return Stop(wait, QStringLiteral("A Data Final do período tem que ser menor ou igual a data atual. Favor "
                                         "corrigir."));
    // Equal dates pass, giving a one-day period.
    if (initial > final)
        return Stop(wait, QStringLiteral("A data inicial do período tem que ser menor que a data final. Favor "
                                         "corrigir."));
    wait.SetWaitPosition(1);
    wait.HidePeriodPanel();
    wait.LetWaitMessagesRun();

    const Period period{FormatDate("mm/dd/yy", initial), FormatDate("mm/dd/yy", final)};
    const int orders = Count(dm, "SELECT Count(*) as QDETOTAL from pedidos  " + period.where()
                                     + " and pedidos.importado = 'M'");
    // With no orders there is nothing to divide by, so the revenue and fee statements are not run.
    if (orders == 0)
        return Stop(wait, NoOrders);
    wait.SetWaitPosition(2);
    // The same conditions as period.where(), written out in full.
    const QString revenueStatement = "SELECT Sum(PrecoFinal) as VALTOTAL from pedidos  WHERE Pedidos.Datapedido "
                                     "BETWEEN '" + period.initial + "' AND '" + period.final + "' "
                                     + " and Pedidos.TipoPedido = 'Pedido' and Pedidos.DataPagamento is not null"
                                     + " and pedidos.importado = 'M'";
    const double revenue = GuardedSum(dm, revenueStatement, "VALTOTAL", "2");
    wait.SetWaitPosition(3);
    // A fee counts only when its entregar row matches a paid order of the period.
    const double fees = GuardedSum(dm, "SELECT Sum(Taxa) as TAXATOTAL from entregar a, pedidos b  "
                                           + period.deliveriesWhere() + " and b.importado = 'M'",
                                   "TAXATOTAL", "3");
    wait.SetWaitPosition(4);
    const int formulas = Count(dm, "SELECT Count(*) as QDETOTAL from pedidos, pediform  " + period.where()
                                       + " and Pedidos.estacao=Pediform.estacao and Pedidos.npedido = "
                                         "Pediform.npedido and pedidos.importado = 'M'");
    wait.SetWaitPosition(5);
    // orders is already nonzero; a period whose orders have no formula stops here, before
    // HeadLines divides by formulas.
    if (orders == 0 || formulas == 0)
        return Stop(wait, NoOrders);

    QStringList lines = HeadLines(initial, final, revenue, fees, orders, formulas);
    ClientDataset &attendants = dm.SQLQuery1;
    CloseOnExit closing{&attendants};
    attendants.close();
    // DISTINCT gives one row per attendant, including a single null row for orders taken by
    // nobody.
    attendants.setCommandText("SELECT Distinct(RECEBIDOPOR) as ATENDENTE from pedidos  " + period.where()
                              + " and pedidos.importado = 'M' order by RECEBIDOPOR");
    attendants.open();
    // The panel restarts to count attendants, one position per row.
    wait.HideWait();
    wait.SetWaitPosition(0);
    wait.ShowWait(attendants.recordCount());
    wait.LetWaitMessagesRun();
    int n = 0;
    PrintedFigures printed;
    for (attendants.first(); !attendants.eof(); attendants.next()) {
        wait.SetWaitPosition(++n);
        const QString attendant = attendants.text("ATENDENTE").left(60);
        // A null attendant reads as empty text, so isNull is asked separately to choose the "is
        // null" condition.
        const QString takenBy = TakenBy(attendants.isNull("ATENDENTE"), attendant);
        const QString own = " and pedidos.importado = 'M'" + takenBy;
        // The attendant's orders and revenue go through Count and Sum without a guard: a database
        // error here leaves the loop as an exception.
        const int attendantOrders = Count(dm, "SELECT Count(*) as QDETOTAL from pedidos  " + period.where() + own);
        const double attendantRevenue =
            Sum(dm, "SELECT Sum(PrecoFinal) as VALTOTAL from pedidos  " + period.where() + own, "VALTOTAL");
        const double attendantFees =
            GuardedSum(dm, "SELECT Sum(Taxa) as TAXATOTAL from entregar a, pedidos b  " + period.deliveriesWhere()
                               + " and b.importado = 'M'" + takenBy,
                       "TAXATOTAL", "3");
        lines << AttendantBlock(attendant, attendantOrders, attendantRevenue, attendantFees);
        // The print names these orders with NobodyName, while the text block shows an empty name.
        printed.addAttendant(attendants.isNull("ATENDENTE") ? NobodyName : attendant, attendantOrders,
                             attendantRevenue, attendantFees);
        wait.LetWaitMessagesRun();
    }
    // The tables are stored only here, after every attendant; an early stop or an exception leaves
    // them closed, as they were set at the start.
    printed.store(dm, initial, final, revenue, fees, orders, formulas);
    wait.HideWait();
    return lines;
}
