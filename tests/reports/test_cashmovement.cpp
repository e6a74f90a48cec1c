// Cash movement by payment method over a small fixture: the inflows of the period, one
// row per method in order, and the report through the window.
#include "data/datamodule.h"
#include "reports/cashmovement.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QProcess>
#include <QTest>

// Each test runs on its own TestDatabase, which init creates and cleanup drops, so rows written by
// one test never reach the next.
class TestCashMovement : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

    // Runs a statement on the fixture's database, so it is only usable once init has created the
    // fixture.
    void exec(const QString &sql) { fixture->db().execute(sql); }

    void movement(const QString &date, const QString &kind, const QString &method, double value)
    {
        // Dates go in as MM/dd/yy literals, so '11/03/26' is 3 November. The value goes through
        // QString::arg(double), which writes 100.5 as "100.5".
        exec(QString("INSERT INTO MOVCAIXA (DATAMOV, ENTRADASAIDA, FORMAPAG, VALOR) VALUES ('%1', '%2', '%3', %4)")
                 .arg(date, kind, method)
                 .arg(value));
    }

    QStringList staged()
    {
        QStringList rows;
        // Reads the whole staging table as kind|method|value|initial|final. Dates print as
        // dd/MM/yy, so a period that starts on 1 November reads 01/11/26.
        for (const Row &r : fixture->db().query("select * from MCAIXAPORFPAGTO"))
            rows << QString("%1|%2|%3|%4|%5")
                        .arg(r.text("ENTRADASAIDA"), r.text("FORMAPAGTO"))
                        .arg(r.number("VALOR"))
                        .arg(r.date("DATAINICIAL").toString("dd/MM/yy"), r.date("DATAFINAL").toString("dd/MM/yy"));
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        // PERIODO holds January, yet the staged rows carry the November dates passed to the build,
        // so the staged period comes from the build's arguments.
        exec("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL) VALUES ('01/01/26', '01/31/26')");
        // November inflows by method: Dinheiro 100.5 + 20 = 120.5, Cartão 80, Cheque 45. The 300
        // outflow and the 999 cheque on 1 December must not count.
        movement("11/03/26", "Entrada", "Dinheiro", 100.5);
        movement("11/04/26", "Entrada", "Cartão", 80);
        movement("11/05/26", "Entrada", "Dinheiro", 20);
        movement("11/05/26", "Saída", "Dinheiro", 300); // an outflow
        movement("11/30/26", "Entrada", "Cheque", 45);
        movement("12/01/26", "Entrada", "Cheque", 999); // after the period
    }
    void cleanup() { fixture.reset(); }

    void inflowsByMethod()
    {
        DataModule dm;
        ConnectTo(dm, *fixture);
        // The expected rows come in method order (Cartão, Cheque, Dinheiro), each tagged with the
        // requested period.
        BuildCashMovementByPaymentMethod(dm, QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(staged(), QStringList({"Entrada|Cartão|80|01/11/26|30/11/26", "Entrada|Cheque|45|01/11/26|30/11/26",
                                        "Entrada|Dinheiro|120.5|01/11/26|30/11/26"}));
        QCOMPARE(dm.MCaixaPorFP.recordCount(), 3);
        // The dataset's cursor is on its first record, Cartão, and its display text uses the
        // decimal comma: 80 shows as "80,00".
        QCOMPARE(dm.MCaixaPorFP.displayText("VALOR"), QString("80,00"));

        // A period without inflows leaves nothing of the run before.
        BuildCashMovementByPaymentMethod(dm, QDate(2026, 3, 1), QDate(2026, 3, 31));
        // An empty result shows that the second build removed the November rows instead of adding
        // to them.
        QCOMPARE(staged(), QStringList());
        QVERIFY(dm.MCaixaPorFP.isEmpty());
    }

    // Another user's row: with USUARIO it stays and the report shows the user's own rows;
    // without it the build empties the table, as it always did.
    void anotherUsersRows_data() { UserColumnRows(); }

    void anotherUsersRows()
    {
        // The userColumn flag comes from UserColumnRows. When false, the staging table has no
        // USUARIO column.
        QFETCH(bool, userColumn);
        if (userColumn) {
            exec("INSERT INTO MCAIXAPORFPAGTO (ENTRADASAIDA, FORMAPAGTO, VALOR, USUARIO) VALUES ('Entrada', 'Pix', 7, "
                 "'MARTA')");
        } else {
            // The column is dropped before the insert, so the foreign row has no owner.
            exec("ALTER TABLE MCAIXAPORFPAGTO DROP USUARIO");
            exec("INSERT INTO MCAIXAPORFPAGTO (ENTRADASAIDA, FORMAPAGTO, VALOR) VALUES ('Entrada', 'Pix', 7)");
        }
        DataModule dm;
        ConnectTo(dm, *fixture);
        // The session user differs from MARTA, so the Pix row belongs to someone else.
        dm.sessionUser = "GERENTE";
        BuildCashMovementByPaymentMethod(dm, QDate(2026, 11, 1), QDate(2026, 11, 30));
        QStringList shown;
        // The dataset shows only the three November methods, never the Pix row, whether or not the
        // column exists.
        for (dm.MCaixaPorFP.first(); !dm.MCaixaPorFP.eof(); dm.MCaixaPorFP.next())
            shown << dm.MCaixaPorFP.text("FORMAPAGTO");
        QCOMPARE(shown, QStringList({"Cartão", "Cheque", "Dinheiro"}));
        // Four rows are left with USUARIO (MARTA's Pix plus the three built), three without it,
        // because the build emptied the table first.
        QCOMPARE(staged().size(), userColumn ? 4 : 3);
    }

    // The heading prints the period asked for, with inflows, without any, or reversed.
    void reportThroughTheWindow_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QString>("total");
        // 80 + 45 + 120,50 = 245,50 over three methods.
        QTest::newRow("November") << "01/11/26" << "30/11/26" << "Total do período (3 forma(s) de pagamento) 245,50";
        QTest::newRow("no inflows") << "01/03/26" << "31/03/26" << "Total do período (0 forma(s) de pagamento) 0,00";
        // A reversed period is accepted without a message and sums nothing.
        QTest::newRow("reversed") << "30/11/26" << "01/11/26" << "Total do período (0 forma(s) de pagamento) 0,00";
    }
    void reportThroughTheWindow()
    {
        QFETCH(QString, initial);
        QFETCH(QString, final);
        QFETCH(QString, total);
        AddPharmacy(fixture->db());
        ScriptedProgram program(*fixture);
        const QString pdf = program.folder() + "/caixa.pdf";
        // The script signs in, opens the cash movement with BitBtn25 (code 2 in the catalogue),
        // types the dates as dd/MM/yy and confirms with BitBtn13.
        const ScriptResult result = program.run(
            "output pdf " + pdf +
            "\ntype EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\nclick BitBtn25\n"
            "type MaskEdit3 " + initial + "\ntype MaskEdit4 " + final + "\nclick BitBtn13\n");
        QCOMPARE(result.status, 0);
        // No MESSAGE lines means no date check fired, not even for the reversed period.
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        const QString page = PdfWords(pdf);
        // The heading repeats the dates as typed, in their given order.
        QVERIFY2(page.contains("Período: " + initial + " a " + final), qPrintable(page));
        QVERIFY2(page.contains(total), qPrintable(page));
        // Only the November run has rows. Its Dinheiro line is 100,50 + 20,00.
        if (initial == "01/11/26")
            QVERIFY(page.contains("Entrada Dinheiro 120,50"));
    }
};

QTEST_MAIN(TestCashMovement)
#include "test_cashmovement.moc"
