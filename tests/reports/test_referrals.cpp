// Medical referrals over a small fixture: which orders count for which doctor and
// representative, the totals, and the representatives left in the table.
#include "data/datamodule.h"
#include "reports/referrals.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QProcess>
#include <QTest>

// init builds a fresh database for each test and cleanup drops it, so no test sees another's
// changes.
class TestReferrals : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

    void exec(const QString &sql) { fixture->db().execute(sql); }
    // Doubles single quotes so names such as "Solange D'Ávila" reach SQL intact.
    static QString Quoted(const QString &text) { return "'" + QString(text).replace("'", "''") + "'"; }

    // A null QString writes SQL NULL; an empty but non-null string would be quoted instead.
    void doctor(const QString &name, const QString &crm, const QString &representative)
    {
        exec("INSERT INTO MEDICOS (NOME, CRM, REPRESENTANTE) VALUES (" + Quoted(name) + ", " + Quoted(crm) + ", " +
             (representative.isNull() ? "NULL" : Quoted(representative)) + ")");
    }

    // The dates are month/day/year and default to 10 November. The value counted is total minus
    // discount: order 1 adds 100 - 10 = 90.
    void order(int number, const QString &doctor, const QString &crm, double total, double discount,
               const QString &kind = "Pedido", const QString &date = "11/10/26")
    {
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, MEDICO, CRM, PRECOTOTAL, DESCONTO, DATAPEDIDO, "
                     "TIPOPEDIDO) VALUES ('01', %1, 'Cliente', %2, %3, %4, %5, '%6', '%7')")
                 .arg(number)
                 .arg(Quoted(doctor), Quoted(crm))
                 .arg(total)
                 .arg(discount)
                 .arg(date, kind));
    }

    QStringList referrals()
    {
        QStringList rows;
        // Ordered by representative, then doctor, so the indexes in the tests are stable.
        for (const Row &r : fixture->db().query("select * from INDICACOES order by REPRESENTANTE, MEDICO"))
            rows << QString("%1|%2|%3|%4|%5|%6")
                        .arg(r.text("REPRESENTANTE"), r.text("MEDICO"), r.text("CRMUF"))
                        .arg(r.integer("QDEPEDIDOS"))
                        .arg(r.number("VALORTOTAL"))
                        .arg(r.date("DATAINICIAL").toString("dd/MM/yy"));
        return rows;
    }

    QStringList representatives()
    {
        QStringList rows;
        // A null VALORTOTAL shows as "-", which marks a representative the build left without
        // totals.
        for (const Row &r : fixture->db().query("select * from REPRESENTANTES order by ID"))
            rows << QString("%1|%2|%3|%4").arg(r.integer("ID")).arg(r.text("REPRESENTANTE"))
                        .arg(r.isNull("VALORTOTAL") ? "-" : QString::number(r.number("VALORTOTAL")))
                        .arg(r.integer("QDEPEDIDOS"));
        return rows;
    }

    // "S" also counts quotes; the request gives user ANA and the November dates as day/month/year.
    bool build(const QString &option = "N")
    {
        DataModule dm;
        ConnectTo(dm, *fixture);
        ProgressRecorder progress;
        const bool found = BuildReferralsByRepresentative(dm, progress, {"ANA", option, "01/11/26", "30/11/26"});
        log = progress.log;
        return found;
    }

    // Progress lines of the last build run through build().
    QStringList log;

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        // ANA's parameters hold November; PERIODO holds January so the test can see the build
        // rewrite it.
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) VALUES (1, 'ANA', '11/01/26', "
             "'11/30/26')");
        exec("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL) VALUES ('01/01/26', '01/31/26')");
        doctor("Dr. Paulo", "CRM 1", "Solange D'Ávila");
        doctor("Dra. Lia", "CRM 2", "Solange D'Ávila");
        doctor("Dra. Lia", "CRM 3", "Solange D'Ávila"); // same name, another registration
        doctor("Dr. Sem", "CRM 4", QString());         // no representative
        doctor("Dr. Rui", "CRM 5", "Walter Brito");    // no order in the period
        // Dr. Paulo: orders 1 and 2 give 90 + 50 = 140 in 2 orders. Order 3 has another CRM and
        // order 8 is a quote.
        order(1, "Dr. Paulo", "CRM 1", 100, 10);
        order(2, "Dr. Paulo", "CRM 1", 50, 0);
        order(3, "Dr. Paulo", "CRM 9", 70, 0);  // the CRM does not match
        // Dra. Lia: 30 + 20 = 50 over her two CRMs, so Solange carries 140 + 50 = 190 in 4 orders.
        order(4, "Dra. Lia", "CRM 2", 30, 0);
        order(5, "Dra. Lia", "CRM 3", 20, 0);
        order(6, "Dr. Sem", "CRM 4", 40, 0);
        // Dated 1 December, after the period, so Walter Brito has no orders.
        order(7, "Dr. Rui", "CRM 5", 60, 0, "Pedido", "12/01/26");
        order(8, "Dr. Paulo", "CRM 1", 5, 0, "Orçam");
    }
    void cleanup() { fixture.reset(); }

    void totalsPerDoctorAndRepresentative()
    {
        QVERIFY(build());
        const QStringList rows = referrals();
        QCOMPARE(rows.size(), 2);
        // The "01/11/26" is the period start stored with each row.
        QCOMPARE(rows[0], QString("Solange D'Ávila|Dr. Paulo|CRM 1|2|140|01/11/26"));
        // Two registrations of one name make one row, with the first row's CRM.
        QVERIFY2(rows[1] == "Solange D'Ávila|Dra. Lia|CRM 2|2|50|01/11/26" ||
                     rows[1] == "Solange D'Ávila|Dra. Lia|CRM 3|2|50|01/11/26",
                 qPrintable(rows[1]));
        // The representative without orders is gone; the other carries his doctors' totals.
        const QStringList left = representatives();
        QCOMPARE(left.size(), 1);
        QVERIFY2(left[0].endsWith("|Solange D'Ávila|190|4"), qPrintable(left[0]));
        QVERIFY(log.contains(" Representante: Solange D'Ávila"));
        QVERIFY(log.contains("- Dr. Paulo/CRM 1  Total: 140,00"));
        // The build has replaced January with ANA's November.
        const Row period = fixture->db().query("select * from PERIODO")[0];
        QCOMPARE(period.date("DATAINICIAL"), QDate(2026, 11, 1));
        QCOMPARE(period.date("DATAFINAL"), QDate(2026, 11, 30));
    }

    void quotesCountUnderTheQuoteSetting()
    {
        QVERIFY(build("S"));
        // Order 8, a quote of 5, now counts: 3 orders and 140 + 5 = 145.
        QCOMPARE(referrals()[0], QString("Solange D'Ávila|Dr. Paulo|CRM 1|3|145|01/11/26"));
    }

    void noOrderInThePeriod()
    {
        // No order falls in March, so the build finds nothing.
        exec("UPDATE PARAMESP SET DATAINICIAL = '03/01/26', DATAFINAL = '03/31/26'");
        // ANA's old referral is removed even when nothing new is found.
        exec("INSERT INTO INDICACOES (REPRESENTANTE, USUARIO) VALUES ('antiga', 'ANA')");
        QVERIFY(!build());
        QCOMPARE(referrals(), QStringList());
        // Every representative stays, without totals.
        QCOMPARE(representatives(), QStringList({"1|Solange D'Ávila|-|0", "2|Walter Brito|-|0"}));
    }

    // Another user's referral and representative: with USUARIO they stay, the report shows
    // the user's own rows and his representatives' IDs follow the table's largest; without
    // it the build empties both tables and counts IDs from 1, as it always did.
    void anotherUsersRows_data() { UserColumnRows(); }

    // With the USUARIO column, a new representative's ID follows the largest in the table: 7 + 1 =
    // 8. Without it, IDs restart at 1.
    void anotherUsersRows()
    {
        QFETCH(bool, userColumn);
        if (userColumn) {
            exec("INSERT INTO INDICACOES (REPRESENTANTE, MEDICO, USUARIO) VALUES ('Outro', 'Dr. Outro', 'MARTA')");
            exec("INSERT INTO REPRESENTANTES (ID, REPRESENTANTE, USUARIO) VALUES (7, 'Outro', 'MARTA')");
        } else {
            exec("ALTER TABLE INDICACOES DROP USUARIO");
            exec("ALTER TABLE REPRESENTANTES DROP USUARIO");
            exec("INSERT INTO INDICACOES (REPRESENTANTE, MEDICO) VALUES ('Outro', 'Dr. Outro')");
            exec("INSERT INTO REPRESENTANTES (ID, REPRESENTANTE) VALUES (7, 'Outro')");
        }
        DataModule dm;
        ConnectTo(dm, *fixture);
        ProgressRecorder progress;
        QVERIFY(BuildReferralsByRepresentative(dm, progress, {"ANA", "N", "01/11/26", "30/11/26"}));
        QStringList shown;
        // Only ANA's referrals are shown, whichever way the table is laid out.
        for (dm.Indicacoes.first(); !dm.Indicacoes.eof(); dm.Indicacoes.next())
            shown << dm.Indicacoes.text("MEDICO");
        shown.sort();
        QCOMPARE(shown, QStringList({"Dr. Paulo", "Dra. Lia"}));
        if (userColumn) {
            // ANA's two referrals plus MARTA's.
            QCOMPARE(referrals().size(), 3);
            QCOMPARE(representatives(), QStringList({"7|Outro|-|0", "8|Solange D'Ávila|190|4"}));
        } else {
            QCOMPARE(referrals().size(), 2);
            QCOMPARE(representatives(), QStringList({"1|Solange D'Ávila|190|4"}));
        }
    }

    void throughTheWindow()
    {
        // Without pharmacy data the window's report would not be the one checked here.
        AddPharmacy(fixture->db());
        ScriptedProgram program(*fixture);
        const QString pdf = program.folder() + "/indicacoes.pdf";
        const ScriptResult result = program.run(
            "output pdf " + pdf +
            "\ntype EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\nclick BitBtn19\n"
            "type MaskEdit3 01/11/26\ntype MaskEdit4 30/11/26\nclick BitBtn13\n");
        QCOMPARE(result.status, 0);
        // A successful run shows no message boxes.
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        const QString page = PdfWords(pdf);
        QVERIFY2(page.contains("Representante: Solange D'Ávila"), qPrintable(page));
        QVERIFY(page.contains("Período: 01/11/26 a 30/11/26"));
        // Two doctors, 4 orders and 140 + 50 = 190,00 in all.
        QVERIFY(page.contains("Total geral: 2 médico(s) 4 190,00"));
    }
};

QTEST_MAIN(TestReferrals)
#include "test_referrals.moc"
