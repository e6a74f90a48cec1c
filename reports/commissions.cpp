/*
 * Builds the commission report based on contribution margin. For each attendant who received paid
 * orders of type 'Pedido', with importado 'M', in the period, it lists their formulas with price,
 * cost, margin, percentage and commission. BuildCommissionReport checks the period, reads the
 * attendants on SQLQuery1 and then each attendant's formulas on SQLQuery5, turning rows into
 * Formula values. The counted formulas go to RELCOMISSAO through a statement batch, and each
 * attendant's total and period go to TABVEND. All writes share one StagingTransaction, which is
 * finished before ChoosePrintedRows fills RelComis and TabVend for printing.
 */
#include "reports/commissions.h"

#include "data/format.h"
#include "data/staging.h"
#include "data/statementbatch.h"
#include "platform/answering.h"
#include "platform/messages.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

const QString Ruler = u' ' + QString(116, u'-');
const QString ColumnTitles = QStringLiteral(
    " Data      Cliente                              Formula       Preço        Custo      Margem C.  % comis  Comissão R$");
const QString ColumnRuler = QStringLiteral(
    " --------  -----------------------------------  ------------  -----------  ---------  ---------  -------  -----------");
const QString Money = QStringLiteral("##,###,##0.00");

// Capitals as the server's UPPER makes them, accented letters included: the TABVEND row
// of "Débora" is found by "DÉBORA".
QString UpperCased(const QString &text)
{
    return text.toUpper();
}

QString PadLeft(const QString &text, int width)
{
    // Longer text is kept whole, not cut: the price 1,234,567.89 is 12 characters and stays 12 in
    // an 11-wide column.
    return text.rightJustified(width, u' ');
}

QString PadRight(const QString &text, int width)
{
    return text.leftJustified(width, u' ');
}

// One formula of an attendant, as its line shows it and its row stores it.
struct Formula {
    QDate date;
    QString client;  // the Cliente column, blanks included
    QString formula; // the Formula column
    double price = 0;
    double cost = 0;
    double margin = 0;
    double percentage = 0;
    double commission = 0;

    // A margin of exactly zero still counts. Its percentage is min(0, p) = 0, so its commission is
    // 0.
    bool counts() const { return margin >= 0; }

    QString line() const
    {
        QString text = u' ' + FormatDate(QStringLiteral("dd/mm/yy"), date) + QStringLiteral("  ") + client
                       + QStringLiteral("  ") + formula + QStringLiteral("  ")
                       + PadLeft(FormatFloat(Money, price), 11) + QStringLiteral("  ")
                       + PadLeft(FormatFloat(Money, cost), 9) + QStringLiteral("  ")
                       + PadLeft(FormatFloat(Money, margin).left(10), 9);
        // Sold below cost: marked, and no commission.
        if (!counts())
            return text + QString(26, u' ') + u'*';
        return text + QStringLiteral("  ") + PadLeft(FormatFloat(QStringLiteral("0.00"), percentage), 7)
               + QStringLiteral("  ") + PadLeft(FormatFloat(QStringLiteral("##0.00"), commission), 11);
    }

    QString insert(const QString &attendant, const UserRows &own) const
    {
        // USUARIO is added only when the table keeps users apart, so both statement forms end in
        // the same values.
        if (own.separate())
            return "Insert into RELCOMISSAO (ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, "
                   "PERCENTCOMIS, COMISSAO, USUARIO) VALUES ("
                   + values(attendant) + ", '" + SqlQuote(own.user()) + "')";
        return "Insert into RELCOMISSAO (ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, PERCENTCOMIS, "
               "COMISSAO) VALUES ("
               + values(attendant) + ")";
    }

    QString values(const QString &attendant) const
    {
        // The values follow the column order of insert. Text goes through SqlQuote, and the
        // numbers go out in the form FormatFloatSql gives.
        return "'" + SqlQuote(attendant) + "', '" + FormatDate(QStringLiteral("yyyy-mm-dd"), date) + "', '"
               + SqlQuote(client) + "', '" + SqlQuote(formula) + "', " + FormatFloatSql(QStringLiteral("0.00"), price)
               + ", " + FormatFloatSql(QStringLiteral("0.00"), cost) + ", "
               + FormatFloatSql(QStringLiteral("0.00"), margin) + ", "
               + PadLeft(FormatFloatSql(QStringLiteral("0.00"), percentage), 7) + ", "
               + PadLeft(FormatFloatSql(QStringLiteral("##0.00"), commission), 11);
    }
};

Formula ReadFormula(const ClientDataset &row, const QString &percentageSetting)
{
    Formula f;
    f.date = row.date("DATAPEDIDO");
    // The name is cut to 40 characters and padded to 35. A 38-character name keeps all 38, so its
    // line runs 3 wider.
    f.client = PadRight(row.text("NOME").left(40), 35);
    // The formula's label joins the station, order number and formula number as
    // "ESTACAO.NPEDIDO-NFORMULA", cut and padded to exactly 12.
    f.formula = PadRight((row.text("ESTACAO") + u'.' + row.text("NPEDIDO") + u'-' + row.text("NFORMULA")).left(12), 12);
    f.price = row.number("PRECOFORMULA");
    f.cost = row.number("CUSTOFORMULA");
    f.margin = f.price - f.cost;
    // The setting is parsed again for every formula; an unreadable setting gives 5.
    const double p = CommissionPercentage(percentageSetting);
    // The margin times the setting is capped at the setting itself. With setting 5, price 100 and
    // cost 60: the margin is 40, the percentage is min(2, 5) = 2, and the commission is 2.00. With
    // price 200 and cost 50: min(7.5, 5) = 5, and the commission is 10.00.
    f.percentage = std::min(f.margin * p / 100, p);
    f.commission = f.price * f.percentage / 100;
    return f;
}

QString TotalText(const QString &attendant, double total)
{
    // The whole text is right-aligned in 40 characters; a long name makes it wider.
    return PadLeft("  Total " + attendant + ": R$ " + FormatFloat(QStringLiteral("##,##0.00"), total), 40);
}

// A statement the server refuses is named to the user and the build goes on; a connection
// that is gone ends the build.
void RunOrShow(Database &db, const std::function<void()> &run, const QString &shown)
{
    try {
        run();
    } catch (const DatabaseError &) {
        // With the connection closed, the error goes on to the caller and ends the build.
        if (!db.isOpen())
            throw;
        ShowMessage(shown);
    }
}

void ExecuteOrShow(Database &db, const QString &statement)
{
    RunOrShow(db, [&] { db.execute(statement); }, statement);
}

// TABVEND rows are every workstation's: another build may have just written the same one.
void StoreTotal(StagingTransaction &staging, Database &db, const QString &attendant, double total,
                const CommissionRequest &request)
{
    const auto store = [&](const QString &statement, const QString &shown) {
        RunOrShow(db, [&] { staging.executeOnSharedRow(statement); }, shown);
    };
    const QString name = SqlQuote(attendant);
    const QString amount = FormatFloatSql(QStringLiteral("#0.00"), total);
    // The statement that runs and the text shown differ only in how UPPER is written.
    store("Update TABVEND set COMISSAO = " + amount + " WHERE UPPER(VENDEDOR) = '" + name + "'",
          "Update TABVEND set COMISSAO = " + amount + " WHERE upper(VENDEDOR) = '" + name + "'");
    const QString initial = "Update TABVEND set DATAINICIAL = '"
                            + FormatDate(QStringLiteral("yyyy-mm-dd"), request.initial) + "' WHERE Upper(VENDEDOR) = '"
                            + name + "'";
    // The total, the initial date and the final date are three separate updates. A refused one is
    // shown and the next still runs.
    store(initial, initial);
    const QString final = "Update TABVEND set DATAFINAL = '" + FormatDate(QStringLiteral("yyyy-mm-dd"), request.final)
                          + "' WHERE Upper(VENDEDOR) = '" + name + "'";
    store(final, final);
}

// Each attendant's total as the screen shows it, the amount a person is paid.
struct AttendantTotal {
    QString attendant; // upper-cased, as in TABVEND
    double total = 0;  // in cents, as shown
    int formulas = 0;
    int belowCost = 0; // sold below cost: no commission
    // For example, 3 below cost out of 12 formulas gives 25. An attendant with no formulas gives
    // 0, not a division by zero.
    double belowCostShare() const { return formulas > 0 ? 100.0 * belowCost / formulas : 0; }
};

double ToCents(double amount)
{
    // The amount goes to text with two decimals and back, so the stored total has the digits the
    // screen shows.
    return FormatFloatSql(QStringLiteral("0.00"), amount).toDouble();
}

// What "Imprimir" prints: the rows of this build and each attendant's total as the
// screen showed it. TABVEND holds the same total, but only for the attendants it knows,
// and another workstation's build may have overwritten it by then; adding up the rows,
// each already in cents, would differ from the screen by a cent here and there.
void ChoosePrintedRows(DataModule &dm, const UserRows &own, const std::vector<AttendantTotal> &totals,
                       const CommissionRequest &request)
{
    dm.RelComis.close();
    // Only the statement is set here; RelComis is left closed, with this user's rows ready to be
    // read.
    dm.RelComis.setCommandText(own.select(
        QStringLiteral("ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, PERCENTCOMIS, COMISSAO")));
    std::vector<QList<QVariant>> rows;
    for (const AttendantTotal &t : totals)
        rows.push_back({int(rows.size()) + 1, t.attendant, t.total, request.initial, request.final, t.formulas,
                        t.belowCost, t.belowCostShare()});
    dm.TabVend.openWithRows({QStringLiteral("CODIGOVENDEDOR"), QStringLiteral("VENDEDOR"), QStringLiteral("COMISSAO"),
                             QStringLiteral("DATAINICIAL"), QStringLiteral("DATAFINAL"), QStringLiteral("FORMULAS"),
                             QStringLiteral("ABAIXOCUSTO"), QStringLiteral("PCTABAIXOCUSTO")},
                            std::move(rows));
}

} // namespace

QString CommissionPeriodRefusal(const CommissionRequest &request)
{
    // The final day is accepted from its first minute on.
    if (request.now < QDateTime(request.final, QTime(0, 0)))
        return QStringLiteral("A Data Final do período tem que ser menor ou igual a data atual. Favor corrigir.");
    // Equal dates pass, so a single day is a valid period.
    if (request.initial > request.final)
        return QStringLiteral("A data inicial do período tem que ser menor que a data final. Favor corrigir.");
    return QString();
}

double CommissionPercentage(const QString &setting)
{
    bool ok = false;
    // A comma is read as the decimal point, so "7,5" gives 7.5. Text that does not parse, or that
    // parses to an infinity or NaN, gives 5.
    const double value = QString(setting).replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(value) ? value : 5;
}

QString CommissionAttendantsQuery(const QString &initial, const QString &final)
{
    // Each attendant comes once, in name order. The dates are text in the mm/dd/yy form the caller
    // made.
    return "SELECT Distinct(RECEBIDOPOR) as ATENDENTE from pedidos  WHERE Pedidos.Datapedido BETWEEN '" + initial
           + "' AND '" + final + "' " + " and Pedidos.TipoPedido = 'Pedido' and Pedidos.DataPagamento is not null "
           + " and pedidos.importado = 'M' order by RECEBIDOPOR";
}

QString CommissionFormulasQuery(const QString &initial, const QString &final, const QString &attendant)
{
    // The join on ESTACAO and NPEDIDO gives one row per formula of each matching order, with the
    // same order filters as the attendant list.
    return "SELECT A.ESTACAO, A.NPEDIDO, B.NFORMULA, A.NOME, A.DATAPEDIDO, A.RECEBIDOPOR, B.PRECOFORMULA, "
           "B.CUSTOFORMULA  from pedidos A, pediform B  WHERE A.ESTACAO=B.ESTACAO AND A.NPEDIDO=B.NPEDIDO  and "
           "A.Datapedido BETWEEN '"
           + initial + "' AND '" + final + "' " + " and A.TipoPedido = 'Pedido' and A.DataPagamento is not null "
           + " and A.importado = 'M' AND A.RECEBIDOPOR = '" + SqlQuote(attendant) + "'";
}

bool BuildCommissionReport(DataModule &dm, CommissionDisplay &display, const CommissionRequest &request)
{
    // The buttons are disabled before the period is checked. A refused period returns here with
    // nothing read or written.
    display.DisableReportButtons();
    display.LetMessagesRun();
    if (const QString refusal = CommissionPeriodRefusal(request); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    display.PeriodAccepted();
    display.LetMessagesRun();

    // The queries take mm/dd/yy, while the heading shows dd/mm/yy.
    const QString initial = FormatDate(QStringLiteral("mm/dd/yy"), request.initial);
    const QString final = FormatDate(QStringLiteral("mm/dd/yy"), request.final);
    ClientDataset &attendants = dm.SQLQuery1;
    ClientDataset &formulas = dm.SQLQuery5;
    CloseOnExit closing{&attendants, &formulas};
    StagingTransaction staging(dm.sqlcon1);
    attendants.close();
    attendants.setCommandText(CommissionAttendantsQuery(initial, final));
    attendants.open();

    display.ShowText();
    display.AddLine(QString(37, u' '));
    display.AddLine(Ruler);
    display.AddLine(QString(38, u' '));
    display.AddLine("                   COMISSÃO COM BASE NA MARGEM DE CONTRIBUIÇÃO - PERÍODO: "
                    + FormatDate(QStringLiteral("dd/mm/yy"), request.initial) + " a "
                    + FormatDate(QStringLiteral("dd/mm/yy"), request.final));
    display.AddLine(QString(51, u' '));
    const UserRows own(dm.sqlcon1, QStringLiteral("RELCOMISSAO"), dm.sessionUser);
    // The user's old rows are deleted inside the staging transaction, before any formula is added.
    dm.sqlcon1.execute("Delete from RELCOMISSAO" + own.where());
    // A formula's row is one statement of many to a round trip; a refused one is still named.
    StatementBatch rows(dm.sqlcon1, [&dm](const QString &statement) { ExecuteOrShow(dm.sqlcon1, statement); });

    // An attendant's formulas are read one attendant at a time: no limit on how many a
    // period has.
    std::vector<AttendantTotal> totals;
    for (attendants.first(); !attendants.eof(); attendants.next()) {
        // The same 60-character text is used in the formula query and in RELCOMISSAO. The
        // upper-cased form is what the screen and TABVEND get.
        const QString attendant = attendants.text("ATENDENTE").left(60);
        const QString shownName = UpperCased(attendant);
        display.AddLine(Ruler);
        display.AddLine(QStringLiteral(" "));
        display.AddLine(" Atendente: " + shownName);
        display.AddLine(QStringLiteral(" "));
        display.AddLine(ColumnTitles);
        display.AddLine(ColumnRuler);

        formulas.close();
        formulas.setCommandText(CommissionFormulasQuery(initial, final, attendant));
        formulas.open();
        double total = 0;
        int formulaCount = 0;
        int belowCost = 0;
        for (formulas.first(); !formulas.eof(); formulas.next()) {
            const Formula formula = ReadFormula(formulas, request.realGainCommissionPct);
            display.AddLine(formula.line());
            KeepAnswering(); // an attendant may have thousands of formulas
            ++formulaCount;
            // A below-cost formula is shown and counted, but it adds nothing to the total and gets
            // no row in RELCOMISSAO.
            if (!formula.counts()) {
                ++belowCost;
                continue;
            }
            total += formula.commission;
            rows.add(formula.insert(attendant, own));
            staging.keepFresh();
        }
        display.AddLine(ColumnRuler);
        display.AddLine(QString(77, u' ') + TotalText(shownName, total));
        // TABVEND is updated even when the total is 0, for example when every formula of the
        // attendant was below cost.
        StoreTotal(staging, dm.sqlcon1, shownName, total, request);
        // The printed total is the rounded one, so print and screen agree to the cent.
        totals.push_back({shownName, ToCents(total), formulaCount, belowCost});
        display.LetMessagesRun();
        formulas.close();
    }
    attendants.close();
    // The staging work is finished before the printed rows are chosen, after every attendant's
    // total has been stored.
    staging.finish();
    ChoosePrintedRows(dm, own, totals, request);
    display.ReportReady();
    return true;
}
