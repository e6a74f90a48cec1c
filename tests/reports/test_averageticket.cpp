// The average ticket over a small fixture: the text report against a golden file, the
// checks of the period and the stops when there is nothing to average.
#include "data/datamodule.h"
#include "platform/messages.h"
#include "output/reportchart.h"
#include "output/rm.h"
#include "reports/averageticket.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QFile>
#include <QTest>

namespace {


// Opens the average ticket, types the period in day/month/year, and runs it; it is the same
// sequence the apostrophe test uses.
QString Ticket(const QString &from, const QString &to)
{
    return "click BitBtn26\ntype MaskEdit3 " + from + "\ntype MaskEdit4 " + to + "\nclick BitBtn13\n";
}

} // namespace

// Each test gets a fresh database through init and cleanup, so the orders one test inserts never
// reach another.
class TestAverageTicket : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

    void exec(const QString &sql) { fixture->db().execute(sql); }

    // Inserts one order on station 01 with a fixed order date and a default paid date inside
    // November. A null attendant becomes SQL NULL, while an empty but non-null one would be
    // written as ''. An empty paid date also becomes NULL. Formulas are numbered from 1, and a
    // delivery row is added only for a positive fee.
    void order(int number, const QString &attendant, double price, int formulas, double fee = 0,
               const QString &paid = "11/20/26", const QString &imported = "M", const QString &kind = "Pedido")
    {
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, RECEBIDOPOR, PRECOFINAL, DATAPEDIDO, DATAPAGAMENTO, "
                     "IMPORTADO, TIPOPEDIDO) VALUES ('01', %1, %2, %3, '11/10/26', %4, '%5', '%6')")
                 .arg(number)
                 .arg(attendant.isNull() ? "NULL" : "'" + attendant + "'")
                 .arg(price)
                 .arg(paid.isEmpty() ? "NULL" : "'" + paid + "'", imported, kind));
        for (int f = 1; f <= formulas; ++f)
            exec(QString("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA) VALUES ('01', %1, %2)").arg(number).arg(f));
        if (fee > 0)
            exec(QString("INSERT INTO ENTREGAR (ESTACAO, PEDIDO, TAXA) VALUES ('01', %1, %2)").arg(number).arg(fee));
    }

private Q_SLOTS:
    // Station 01 matches the station every inserted order uses.
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        AddUser(fixture->db(), "GERENTE", "1234");
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (1, 'GERENTE')");
    }
    void cleanup() { fixture.reset(); }

    // Grouping on the revenue lines and none on the fees; an attendant whose fees pass his
    // revenue; the orders without attendant in a block of their own, with their figures.
    void reportText()
    {
        // The 1150 fee exceeds this order's 1000 revenue.
        order(1, "ANA PAULA", 1000, 2, 1150);
        order(2, "ANA PAULA", 600.5, 1);
        order(3, "BRUNO", 50, 1, 80);
        // QString() gives a null attendant, which is stored as NULL and reported in its own block.
        order(4, QString(), 29.5, 1, 4);
        order(5, "ANA PAULA", 500, 1, 0, QString()); // not paid
        order(6, "ANA PAULA", 500, 1, 0, "11/20/26", "R");
        order(7, "BRUNO", 500, 1, 0, "11/20/26", "M", "Orçam");
        DataModule dm;
        ConnectTo(dm, *fixture);
        WaitRecorder wait;
        MessageRecorder messages;
        const QStringList lines =
            BuildAverageTicket(dm, wait, QDate(2026, 11, 1), QDate(2026, 11, 30), QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        QFile golden(KORVINET_SOURCE_DIR "/tests/reports/ticket_medio.txt");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // The lines are joined without a trailing newline, so one is added to match the file.
        QCOMPARE(lines.join('\n') + '\n', QString::fromUtf8(golden.readAll()));
        QCOMPARE(messages.messages, QStringList());
        QVERIFY(!wait.shown);
        QVERIFY(wait.periodPanelHidden);
        QCOMPARE(wait.maximum, 3); // the attendants
    }

    // The print's chart has the text's figures to the cent: each attendant's ticket (one with
    // fees over his revenue, below zero), the orders without attendant as a bar of their own,
    // and the shop's ticket as its reference line.
    void chartHasTheTextsFigures()
    {
        // The same four orders as reportText, without the unpaid, imported and quote orders.
        order(1, "ANA PAULA", 1000, 2, 1150);
        order(2, "ANA PAULA", 600.5, 1);
        order(3, "BRUNO", 50, 1, 80);
        order(4, QString(), 29.5, 1, 4);
        DataModule dm;
        ConnectTo(dm, *fixture);
        WaitRecorder wait;
        const QStringList lines =
            BuildAverageTicket(dm, wait, QDate(2026, 11, 1), QDate(2026, 11, 30), QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        ReportModule rm(dm);
        rm.rvpjKorvinet = KORVINET_SOURCE_DIR "/output/Korvinet.rav";
        // The chart comes from laying out TicketMedio after BuildAverageTicket, and exactly one is
        // expected.
        const std::vector<ChartData> charts = rm.LayOut("TicketMedio").charts();
        QCOMPARE(charts.size(), size_t(1));
        const ChartData &chart = charts.front();
        // Each block's ticket, by attendant, as the text writes it.
        QMap<QString, QString> written;
        QString attendant;
        for (const QString &line : lines) {
            if (line.startsWith("  Atendente: "))
                attendant = line.mid(13).isEmpty() ? "(sem atendente)" : line.mid(13);
            if (line.startsWith("    TICKET MÉDIO/PED.: R$ "))
                written[attendant] = line.mid(26);
        }
        QStringList drawn;
        for (const ChartBar &bar : chart.bars)
            drawn << bar.label + "=" + ChartAmount(bar.value) + "/" + QString::number(bar.count);
        QCOMPARE(drawn, (QStringList{"ANA PAULA=" + written["ANA PAULA"] + "/2",
                                     "(sem atendente)=" + written["(sem atendente)"] + "/1",
                                     "BRUNO=" + written["BRUNO"] + "/1"}));
        // BRUNO's bar is last, and his single order has 80 in fees against 50 in revenue.
        QVERIFY(chart.bars.back().value < 0);
        QVERIFY(chart.hasMean);
        // Takes what follows the 21-character marker from the first line holding it, trimming the
        // padding.
        const QString shop = lines.filter(" TIC. MÉD/PEDIDO: R$ ").first().mid(21).trimmed();
        QCOMPARE(ChartAmount(chart.mean), shop);
    }

    // The run's clock is fixed mid-month. The period may end on that day, or start and end on it,
    // but not end after it or run backwards. An October period finds no order, and so does an
    // order without a formula row.
    void periodChecksAndStops_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("formulas");
        QTest::addColumn<QString>("message");
        QTest::newRow("ends today") << "01/11/26" << "15/11/26" << true << QString();
        QTest::newRow("one day") << "15/11/26" << "15/11/26" << true << QString();
        QTest::newRow("ends tomorrow") << "01/11/26" << "16/11/26" << true
                                       << "A Data Final do período tem que ser menor ou igual a data atual. Favor corrigir.";
        QTest::newRow("reversed") << "14/11/26" << "10/11/26" << true
                                  << "A data inicial do período tem que ser menor que a data final. Favor corrigir.";
        QTest::newRow("no order") << "01/10/26" << "31/10/26" << true
                                  << "Não há pedidos (quitados) no período especificado.";
        QTest::newRow("no formula") << "01/11/26" << "15/11/26" << false
                                    << "Não há pedidos (quitados) no período especificado.";
    }
    void periodChecksAndStops()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, formulas);
        QFETCH(QString, message);
        // One paid order dated the same day as the run's clock.
        exec("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, RECEBIDOPOR, PRECOFINAL, DATAPEDIDO, DATAPAGAMENTO, IMPORTADO, "
             "TIPOPEDIDO) VALUES ('01', 1, 'ANA', 10, '11/15/26', '11/15/26', 'M', 'Pedido')");
        if (formulas)
            exec("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA) VALUES ('01', 1, 1)");
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("clock 2026-11-15 10:00\n" + SignInAsGerente + Ticket(from, to) +
                                                "dump Memo5\ndump BitBtn6\ndump PainelPeriodo3\n");
        // Accepted periods end with status 0; runs that stop with a message end with status 4.
        QCOMPARE(result.status, message.isEmpty() ? 0 : 4);
        // The dumps come back in the order they were scripted: Memo5, BitBtn6, PainelPeriodo3.
        const QStringList dumps = result.with("DUMP ");
        if (message.isEmpty()) {
            QCOMPARE(result.with("MESSAGE: "), QStringList());
            QVERIFY(dumps[0].startsWith("Memo5 visible=1"));
            QVERIFY(result.lines.contains("LINE:  Qde de Pedidos.: 1"));
            // The report buttons wait for the report to be closed; the period panel is gone.
            QVERIFY2(dumps[1].startsWith("BitBtn6 visible=1 enabled=0"), qPrintable(dumps[1]));
            QVERIFY(dumps[2].startsWith("PainelPeriodo3 visible=0"));
            return;
        }
        QCOMPARE(result.with("MESSAGE: "), QStringList{message});
        QVERIFY(dumps[0].startsWith("Memo5 visible=0"));
        // After a stop, the report buttons stay usable.
        QVERIFY2(dumps[1].startsWith("BitBtn6 visible=1 enabled=1"), qPrintable(dumps[1]));
    }

    // "&Imprimir" under the ticket prints the ticket, not the last commissions.
    void printFromTheWindow()
    {
        order(1, "ANA", 10, 1);
        ScriptedProgram program(*fixture);
        // The preview output mode reports each print as a PREVIEW line instead of writing a file.
        const ScriptResult result = program.run("clock 2026-12-01 10:00\noutput preview\n" + SignInAsGerente +
                                                Ticket("01/11/26", "30/11/26") + "dump Bot_Imprimir\nclick Bot_Imprimir\n");
        QCOMPARE(result.status, 0);
        QVERIFY(result.with("DUMP ").first().startsWith("Bot_Imprimir visible=1 enabled=1"));
        // The line names the layout that was printed, which must be the ticket's.
        QCOMPARE(result.with("PREVIEW: "), QStringList{"TicketMedio (1 página(s))"});
    }

    void closingTheReportGivesTheButtonsBack()
    {
        order(1, "ANA", 10, 1);
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("clock 2026-12-01 10:00\n" + SignInAsGerente + Ticket("01/11/26", "30/11/26") +
                                                "dblclick Memo5\ndump Memo5\ndump BitBtn6\n");
        QCOMPARE(result.status, 0);
        const QStringList dumps = result.with("DUMP ");
        QVERIFY(dumps[0].startsWith("Memo5 visible=0"));
        QVERIFY(dumps[1].startsWith("BitBtn6 visible=1 enabled=1"));
    }
};

QTEST_MAIN(TestAverageTicket)
#include "test_averageticket.moc"
