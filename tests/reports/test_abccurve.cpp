// The ABC curve over small fixtures: the groups and shares of the walk, the stops that
// rebuild nothing, which materials are copied, what counts as consumption, and the curve
// laid out through the real window.
#include "data/connections.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "platform/messages.h"
#include "reports/abccurve.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QProcess>
#include <QTest>

namespace {

// One material for materialsWithMargins: the margin it should earn and the name it is stored
// under.
struct Margin {
    double value;
    QString name;
};


} // namespace

class TestAbcCurve : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<MessageRecorder> messages;
    // Reset in init, so each case starts with empty counts and log.
    ProgressRecorder progress;
    bool panelHidden = false;
    bool statusHidden = false;
    int reportsShown = 0;
    QString periodInHeader;

    void exec(const QString &sql) { fixture->db().execute(sql); }

    // Quotes an SQL literal, doubling each apostrophe: D'Ávila becomes 'D''Ávila'.
    static QString Text(const QString &value) { return "'" + QString(value).replace("'", "''") + "'"; }
    // Eight fixed decimals keep a price such as 1.23456789 exact and write 9e10 without an
    // exponent.
    static QString Number(double value) { return QString::number(value, 'f', 8); }

    // Leaves exactly one CURVABC row, the one the build reads its three limits from.
    void limits(int a, int b, int c)
    {
        exec("DELETE FROM CURVABC");
        exec(QString("INSERT INTO CURVABC (GRUPOA, GRUPOB, GRUPOC) VALUES (%1, %2, %3)").arg(a).arg(b).arg(c));
    }

    void material(const QString &code, const QString &name, double price, double multiplier,
                  const QString &group = "MP")
    {
        exec("INSERT INTO COMPONEN (CODIGO, COMPONENTE, GRUPO, UNID, PRECOR, MULTIPLICADOR) VALUES (" + Text(code)
             + ", " + Text(name) + ", " + Text(group) + ", 'g', " + Number(price) + ", " + Number(multiplier) + ")");
    }

    // Dates go into the SQL month first, and the default falls inside the fixture's period. paid
    // is spliced in raw, so a payment date must come quoted, as order 2 of consumptionOfThePeriod
    // shows.
    void order(int number, const QString &kind = "Pedido", const QString &date = "11/10/26",
               const QString &paid = "NULL")
    {
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, TIPOPEDIDO, DATAPAGAMENTO) VALUES "
                     "('01', %1, 'Cliente %1', '%2', '%3', %4)")
                 .arg(number)
                 .arg(date, kind, paid));
    }

    void formula(int order, int number, const QString &labelSize = "ALO")
    {
        exec(QString("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, TAMROTULO) VALUES ('01', %1, %2, '%3')")
                 .arg(order)
                 .arg(number)
                 .arg(labelSize));
    }

    // The code goes into both COMPONENTE and CODIGOCOMP; taken is the quantity stored in
    // QDEESTOQUE.
    void component(int order, int formula, const QString &code, double taken)
    {
        exec(QString("INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, CODIGOCOMP, QDEESTOQUE) VALUES "
                     "('01', %1, %2, '%3', '%3', %4)")
                 .arg(order)
                 .arg(formula)
                 .arg(code, Number(taken)));
    }

    // Each margin as one unit taken from stock by the order of the period: a price of the
    // margin and a multiplier of 2, or, for a loss, a multiplier of 0.5 and twice the price.
    void materialsWithMargins(const QList<Margin> &margins)
    {
        order(1);
        formula(1, 1);
        for (int i = 0; i < margins.size(); ++i) {
            const QString code = QString("MP%1").arg(i + 1);
            const double m = margins[i].value;
            // With a margin of price × (multiplier − 1) × quantity, as worked in largeMargins, 50
            // gives 50 × 1 × 1 and a loss of −10 gives 20 × (−0.5) × 1. A zero margin still gets a
            // priced material, so it is copied, but no component, so it is never consumed.
            if (m >= 0)
                material(code, margins[i].name, m > 0 ? m : 1, 2);
            else
                material(code, margins[i].name, -2 * m, 0.5);
            if (m != 0)
                component(1, 1, code, 1);
        }
    }

    // The first column of each row of a query on the working copy, as text.
    QStringList working(const QString &sql) const
    {
        QStringList found;
        for (const Row &row : dm->sqlcon2.query(sql))
            found << row.values().first().toString();
        return found;
    }

    // "letter share" of each material of the working copy, by decreasing margin; "-" where
    // the walk left it without a share.
    QStringList groups() const
    {
        QStringList found;
        // In the working copy QDEESTOQUE holds each margin (largeMargins reads 4.4091e+15 there),
        // so materials come from the largest margin down, with LUCROST as the running share
        // printed to at most four decimals.
        for (const Row &row : dm->sqlcon2.query(
                 "select GRUPOF, LUCROST from COMPONEN order by QDEESTOQUE desc, LUCROST nulls last"))
            found << (row.isNull("LUCROST") ? QString("-")
                                            : row.text("GRUPOF") + " " + FormatFloatSql("0.####", row.number("LUCROST")));
        return found;
    }

    AbcCurveRequest request(const QString &multiplier = "50")
    {
        // ANA matches the PARAMESP row that init stores; the callback records that the panel was
        // hidden.
        return {"ANA", multiplier, [this] { panelHidden = true; }};
    }

    void run(const QString &multiplier = "50")
    {
        // The report callback reads the header's period while ParamEsp is still open;
        // groupsAndShares then checks that it is closed after the run.
        RunAbcCurve(*dm, progress, 1, request(multiplier),
                    AbcCurveView{[this] {
                                     ++reportsShown;
                                     periodInHeader = dm->ParamEsp.active() ? dm->ParamEsp.displayText("DATAINICIAL")
                                                                            : QString();
                                 },
                                 [this] { statusHidden = true; }});
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        // The user's stored period and the general one cover the same month, written month first,
        // which the header later shows day first.
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) VALUES (1, 'ANA', '11/01/26', "
             "'11/30/26')");
        exec("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL) VALUES ('11/01/26', '11/30/26')");
        // Limits of 70, 90 and 100, which most cases keep and some replace.
        limits(70, 90, 100);
        dm = std::make_unique<DataModule>();
        ConnectTo(*dm, *fixture);
        messages = std::make_unique<MessageRecorder>();
        progress = ProgressRecorder();
        panelHidden = statusHidden = false;
        reportsShown = 0;
        periodInHeader.clear();
    }
    void cleanup()
    {
        dm.reset();
        messages.reset();
        fixture.reset();
    }

    void groupsAndShares_data()
    {
        QTest::addColumn<QList<int>>("limits");
        QTest::addColumn<QList<double>>("margins");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("warned");
        // The margins sum to 100, so the running shares are 50, 80, 95 and 100: 50 is within 70
        // (A), 80 within 90 (B), the rest C; the unconsumed material keeps the closing 100.
        QTest::newRow("50/30/15/5 and one not consumed")
            << QList<int>{70, 90, 100} << QList<double>{50, 30, 15, 5, 0}
            << QStringList{"A 50", "B 80", "C 95", "C 100", "C 100"} << false;
        // The first share, 80, passes A's 70 yet stays A, and that is the case the warning names
        // its material for.
        QTest::newRow("80/10/10: the first alone passes A")
            << QList<int>{70, 90, 100} << QList<double>{80, 10, 10} << QStringList{"A 80", "B 90", "C 100"} << true;
        // 95 passes both 70 and 90 and still stays A; the next, 98, goes straight to C.
        QTest::newRow("the first alone passes B")
            << QList<int>{70, 90, 100} << QList<double>{95, 3, 2} << QStringList{"A 95", "C 98", "C 100"} << true;
        QTest::newRow("A 95, B 98, the first at 92: the fixed 90")
            << QList<int>{95, 98, 100} << QList<double>{92, 5, 3} << QStringList{"C 92", "C 97", "C 100"} << false;
        // Total 60 + 50 − 10 = 100: the first share is 60, the second 110, past 100, so the walk
        // stops and the last two get no share.
        QTest::newRow("a loss takes the share past 100: the walk stops")
            << QList<int>{70, 90, 100} << QList<double>{60, 50, -10} << QStringList{"A 60", "-", "-"} << false;
        // Each third prints as 33.3333; the running 33.3333 and 66.6667 stay within A, and the
        // last still shows 100.
        QTest::newRow("margins rounded to four places still close at 100")
            << QList<int>{70, 90, 100} << QList<double>{0.66666667, 0.66666667, 0.66666667}
            << QStringList{"A 33.3333", "A 66.6667", "C 100"} << false;
    }
    void groupsAndShares()
    {
        QFETCH(QList<int>, limits);
        QFETCH(QList<double>, margins);
        QFETCH(QStringList, expected);
        QFETCH(bool, warned);
        this->limits(limits[0], limits[1], limits[2]);
        QList<Margin> named;
        for (int i = 0; i < margins.size(); ++i)
            named.append({margins[i], i == 0 ? "Óleo de D'Ávila" : QString("Matéria %1").arg(i + 1)});
        materialsWithMargins(named);

        run();
        QCOMPARE(groups(), expected);
        // Only the first material is named, and only when it alone passes A.
        QCOMPARE(messages->messages,
                 warned ? QStringList{AbcMarginWarning("Óleo de D'Ávila")} : QStringList());
        QCOMPARE(reportsShown, 1);
        // The fixture stores the month first; the header shows the day first.
        QCOMPARE(periodInHeader, QString("01/11/26"));
        QVERIFY(!dm->ParamEsp.active());
        QVERIFY(!progress.shown);
        QVERIFY(panelHidden && statusHidden);
    }

    // Margins past what 64 bits of ten-thousandths hold are counted; a total past counting
    // is refused with a message naming the material, not taken as zero.
    void largeMargins()
    {
        order(1);
        formula(1, 1);
        material("MP1", "Pequena", 10, 2);
        component(1, 1, "MP1", 1);
        // This margin in ten-thousandths is 4.4091e19, beyond the roughly 9.22e18 a signed 64-bit
        // integer holds.
        material("MP2", "Enorme", 1000, 49.99); // 1000 × 9e10 × 48,99 = 4,4091e15
        component(1, 1, "MP2", 9e10);
        run();
        // MP1's margin of 10 is a sliver of the total, so MP2 alone reaches 100 with a warning,
        // and MP1 closes at 100 in C.
        QCOMPARE(groups(), QStringList({"A 100", "C 100"}));
        QCOMPARE(messages->messages, QStringList{AbcMarginWarning("Enorme")});
        QCOMPARE(working("select QDEESTOQUE from COMPONEN where CODIGO = 'MP2'"), QStringList{"4.4091e+15"});

        // 25 margins of 9e10 × 9e10 × (9e10 − 1) add up past 1,7e34.
        messages->messages.clear();
        for (int i = 1; i <= 25; ++i) {
            // Each margin is 9e10 × 9e10 × (9e10 − 1), about 7.29e32, and twenty-five of them make
            // about 1.82e34.
            material(QString("GG%1").arg(i), QString("Gigante %1").arg(i), 9e10, 9e10);
            component(1, 1, QString("GG%1").arg(i), 9e10);
        }
        reportsShown = 0;
        // The setting must exceed 9e10 for these materials, whose multiplier is 9e10, to be
        // copied.
        run("90000000001");
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY2(messages->messages[0].startsWith("A margem de contribuição do componente \"Gigante "),
                 qPrintable(messages->messages[0]));
        // Refused before the report, so none is shown.
        QCOMPARE(reportsShown, 0);
    }

    // The build copies only the raw materials with a price and a multiplier above 0 and
    // below the setting, with their columns as they are.
    void whichMaterialsAreCopied_data()
    {
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QStringList>("codes");
        // With 50, MP2's 50 is not below it, MP3 has no price, MP4 no multiplier and RV1's group
        // is REV, which leaves MP1 at 49.9 and MP6 at 2.4.
        QTest::newRow("50") << "50" << QStringList{"MP1", "MP6"};
        // 50,5 is read as 50.5, which lets MP2's 50 through.
        QTest::newRow("50,5: a decimal comma") << "50,5" << QStringList{"MP1", "MP2", "MP6"};
        QTest::newRow("2.4: a point") << "2.4" << QStringList();
    }
    void whichMaterialsAreCopied()
    {
        QFETCH(QString, multiplier);
        QFETCH(QStringList, codes);
        material("MP1", "Óleo de D'Ávila", 3.5, 49.9);
        material("MP2", "No limite", 1, 50);
        material("MP3", "Sem preço", 0, 2);
        material("MP4", "Sem multiplicador", 1, 0);
        material("RV1", "Revenda", 1, 2, "REV");
        material("MP6", "Fracionado", 1.23456789, 2.4);
        // The build alone, with no report, so only the working copy is checked.
        BuildAbcCurve(*dm, progress, request(multiplier));
        QCOMPARE(working("select CODIGO from COMPONEN order by CODIGO"), codes);
        if (multiplier == "50") {
            const Row copied = dm->sqlcon2.query("select * from COMPONEN where CODIGO = 'MP6'")[0];
            // Exact double comparisons: the copy keeps the values unrounded.
            QCOMPARE(copied.number("PRECOR"), 1.23456789);
            QCOMPARE(copied.number("MULTIPLICADOR"), 2.4);
            QCOMPARE(copied.text("GRUPO"), QString("MP"));
            QCOMPARE(copied.text("UNID"), QString("g"));
            QCOMPARE(working("select COMPONENTE from COMPONEN where CODIGO = 'MP1'"), QStringList{"Óleo de D'Ávila"});
        }
    }

    // Wrong limits or a multiplier that is no number: the message, no progress, the working
    // copy as the last run left it, and no report: that copy's curve is of another period.
    void stopsBeforeRebuilding_data()
    {
        QTest::addColumn<QList<int>>("limits");
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("message");
        // A limit below the one before it, or no CURVABC row at all, is refused with the same
        // message.
        QTest::newRow("GRUPOB below GRUPOA") << QList<int>{70, 60, 100} << "50" << AbcPercentagesMessage();
        QTest::newRow("GRUPOC below GRUPOB") << QList<int>{70, 90, 80} << "50" << AbcPercentagesMessage();
        QTest::newRow("no CURVABC row") << QList<int>() << "50" << AbcPercentagesMessage();
        QTest::newRow("multiplier with a letter") << QList<int>{70, 90, 100} << "5O" << AbcMultiplierMessage("5O");
        QTest::newRow("empty multiplier") << QList<int>{70, 90, 100} << "" << AbcMultiplierMessage("");
    }
    void stopsBeforeRebuilding()
    {
        QFETCH(QList<int>, limits);
        QFETCH(QString, multiplier);
        QFETCH(QString, message);
        if (limits.isEmpty())
            exec("DELETE FROM CURVABC");
        else
            this->limits(limits[0], limits[1], limits[2]);
        materialsWithMargins({{50, "Nova"}, {50, "Outra"}});
        // A previous curve is left in the working copy; after the refused run it must still be the
        // only row, read back as code and group joined: OLDA.
        PrepareWorkingCopyDatabase(dm->sqlcon2);
        dm->sqlcon2.execute("INSERT INTO COMPONEN (CODIGO, COMPONENTE, GRUPOF) VALUES ('OLD', 'Curva anterior', 'A')");
        // The window holds the user's row open with the period just asked for.
        dm->ParamEsp.setCommandText("select * from PARAMESP where USUARIO = 'ANA'");
        dm->ParamEsp.open();

        run(multiplier);
        QCOMPARE(messages->messages, QStringList{message});
        QCOMPARE(working("select CODIGO || GRUPOF from COMPONEN"), QStringList{"OLDA"});
        // No progress begun, the panel kept and no report, yet the status is hidden on this path
        // too.
        QCOMPARE(progress.begun, 0);
        QVERIFY(!panelHidden);
        QCOMPARE(reportsShown, 0);
        QVERIFY(statusHidden);
    }

    // Consumption is what the label size 'ALO' formulas of the period's orders took from
    // stock, paid or not; with none at all the build says so and shows nothing.
    void consumptionOfThePeriod()
    {
        // Limits of 95, 98 and 100 this time.
        limits(95, 98, 100);
        material("MP1", "Cafeína", 10, 2);
        material("MP2", "Melatonina", 1, 2);
        // A multiplier of 60 is not below the setting of 50, so MP9 is never copied.
        material("MP9", "Fora da lista", 1, 60);
        order(3, "Orçam");
        order(4, "Pedido", "12/01/26");
        order(5);
        order(6, "Pedido", "10/31/26");
        // The loop gives orders 3 to 6 one formula each, sized ALO, ALO, PEQ and ALO. Order 3 is a
        // quote, 4 falls after the period, 6 before it, and 5's formula is PEQ, while its ALO
        // formula takes only MP9. Nothing counts, so nothing is consumed.
        int n = 3;
        for (const QString size : {"ALO", "ALO", "PEQ", "ALO"}) {
            formula(n, 1, size);
            component(n, 1, "MP1", 100);
            ++n;
        }
        formula(5, 2);
        component(5, 2, "MP9", 100); // a code the working copy does not hold

        run();
        // The message shows the period day first.
        QCOMPARE(messages->messages, QStringList{AbcNothingConsumedMessage("01/11/26", "30/11/26")});
        // The log ends after the margin step, before any grouping.
        QCOMPARE(progress.log, QStringList({"PREPARANDO A CURVA ABC:", "- PERÍODO ANALISADO: 01/11/26 a 30/11/26",
                                            "- Preparando a relação dos componentes...",
                                            "- Calculando o consumo total de cada componente...",
                                            "- Calculando a Margem de Contribuição de cada componente..."}));
        QVERIFY(!progress.shown);
        QVERIFY(panelHidden && statusHidden);
        QCOMPARE(reportsShown, 0);

        order(1);
        formula(1, 1);
        formula(1, 2);
        component(1, 1, "MP1", 2.5);
        component(1, 2, "MP1", 3);
        component(1, 1, "MP2", 1000);
        // Order 2 is paid and dated on the period's last day; it still counts.
        order(2, "Pedido", "11/30/26", "'11/30/26'");
        formula(2, 1);
        component(2, 1, "MP1", 7);
        messages->messages.clear();
        run();
        QCOMPARE(messages->messages, QStringList());
        QStringList consumed;
        for (const Row &row : dm->sqlcon2.query("select CODIGO, CST, QDEESTOQUE from COMPONEN order by CODIGO"))
            consumed << QString("%1 %2 %3").arg(row.text("CODIGO")).arg(row.number("CST")).arg(row.number("QDEESTOQUE"));
        // MP1 took 2.5 + 3 in order 1 and 7 in order 2, 12.5 in all, for a margin of 10 × (2 − 1)
        // × 12.5 = 125; MP2 took 1000 at price 1, a margin of 1000.
        QCOMPARE(consumed, QStringList({"MP1 12.5 125", "MP2 1000 1000"}));
        QCOMPARE(progress.log.last(), QString("- Identificando o grupo (A, B, C) de cada componente..."));
        QCOMPARE(reportsShown, 1);
    }

    // Through the window: "Curva ABC de matérias primas", the stored period, "Montar
    // Relatório", and the report laid out in groups.
    void curveThroughTheWindow()
    {
        AddUser(fixture->db(), "GERENTE", "1234");
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        exec("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (2, 'GERENTE')");
        // Margins of 500, 300, 150 and 50 out of 1000 give running shares of 50, 80, 95 and 100:
        // MP1 in A, MP2 in B, and MP3 and MP4 in C with 150 + 50 = 200, as the lines below expect.
        materialsWithMargins({{500, "Ácido Ascórbico"}, {300, "Melatonina"}, {150, "Óleo de D'Ávila"}, {50, "Ureia"}});
        dm.reset();
        ScriptedProgram program(*fixture);
        const QString pdf = program.folder() + "/curva.pdf";
        // output pdf first, so the built report goes to the file; then the sign-in as GERENTE, the
        // curve window, the period typed day first, the build, and two dumps.
        const ScriptResult result = program.run("output pdf " + pdf +
                                                "\ntype EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n"
                                                "click BitBtn12\ntype MaskEdit3 01/11/26\ntype MaskEdit4 30/11/26\n"
                                                "click BitBtn13\ndump PainelPeriodo3\ndump Memo1\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        QVERIFY(result.with("DUMP PainelPeriodo3 ").join("").startsWith("visible=0"));
        QVERIFY(result.with("LINE: ").contains("- PERÍODO ANALISADO: 01/11/26 a 30/11/26"));
        const QString text = PdfText(pdf);
        QStringList lines = text.split('\n');
        // simplified collapses the PDF's column spacing, so each row compares as single-spaced
        // words.
        for (QString &line : lines)
            line = line.simplified();
        for (const QString expected :
             {"Curva ABC de Matérias-Primas - Margem de Contribuição", "Período: 01/11/26 a 30/11/26",
              "MP1 Ácido Ascórbico g 1,000 500,00 50,00", "Grupo B: 1 matéria(s)-prima(s) 300,00",
              "MP3 Óleo de D'Ávila g 1,000 150,00 95,00", "Grupo C: 2 matéria(s)-prima(s) 200,00",
              "Total: 4 matéria(s)-prima(s) 1.000,00"})
            QVERIFY2(lines.contains(expected), qPrintable(expected + "\n---\n" + text));
    }
};

QTEST_MAIN(TestAbcCurve)
#include "test_abccurve.moc"
