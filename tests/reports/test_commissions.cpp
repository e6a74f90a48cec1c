// Commission on the contribution margin over a small fixture: the text report, the staged
// rows, the attendants' totals in TABVEND, the commission percentage setting, statements the
// server refuses, the period checks on the window and the printed report.
#include "data/datamodule.h"
#include "output/reportchart.h"
#include "output/rm.h"
#include "platform/messages.h"
#include "reports/commissions.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestCommissions : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

    void exec(const QString &sql) { fixture->db().execute(sql); }
    static QString Quoted(const QString &text) { return "'" + QString(text).replace("'", "''") + "'"; }

    void order(const QString &station, int number, const QString &date, const QString &client,
               const QString &attendant, const QString &kind = "Pedido", const QString &paidOn = "'12/01/26'",
               const QString &imported = "M")
    {
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, DATAPEDIDO, NOME, RECEBIDOPOR, TIPOPEDIDO, "
                     "DATAPAGAMENTO, IMPORTADO) VALUES ('%1', %2, '%3', %4, %5, '%6', %7, '%8')")
                 .arg(station)
                 .arg(number)
                 .arg(date, Quoted(client), Quoted(attendant), kind, paidOn, imported));
    }

    void formula(const QString &station, int number, int nformula, double price, double cost)
    {
        exec(QString("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, PRECOFORMULA, CUSTOFORMULA) VALUES "
                     "('%1', %2, %3, %4, %5)")
                 .arg(station)
                 .arg(number)
                 .arg(nformula)
                 .arg(price)
                 .arg(cost));
    }

    QStringList staged()
    {
        QStringList rows;
        for (const Row &r : fixture->db().query("select * from RELCOMISSAO order by ATENDENTE, FORMULA"))
            rows << QStringList{r.text("ATENDENTE"), r.date("DATAPEDIDO").toString("yyyy-MM-dd"), r.text("CLIENTE"),
                                r.text("FORMULA"), QString::number(r.number("PRECO")),
                                QString::number(r.number("CUSTO")), QString::number(r.number("GANHO")),
                                QString::number(r.number("PERCENTCOMIS")), QString::number(r.number("COMISSAO"))}
                        .join('|');
        return rows;
    }

    QStringList vendors()
    {
        QStringList rows;
        for (const Row &r : fixture->db().query("select * from TABVEND order by CODIGOVENDEDOR"))
            rows << QString("%1|%2|%3|%4")
                        .arg(r.text("VENDEDOR"))
                        .arg(r.number("COMISSAO"))
                        .arg(r.date("DATAINICIAL").toString("dd/MM/yy"), r.date("DATAFINAL").toString("dd/MM/yy"));
        return rows;
    }

    bool build(CommissionRecorder &display, const QString &percentage = "5", const QDate &initial = {2026, 11, 1},
               const QDate &final = {2026, 11, 30})
    {
        DataModule dm;
        ConnectTo(dm, *fixture);
        dm.sessionUser = "GERENTE";
        const bool built = BuildCommissionReport(
            dm, display, CommissionRequest{initial, final, percentage, QDateTime({2026, 12, 1}, {9, 0})});
        // What "Imprimir" would print: the rows and each attendant's total.
        printedRows = Rows(dm.RelComis);
        printedTotals = Rows(dm.TabVend);
        return built;
    }

    static QStringList Rows(ClientDataset &dataset)
    {
        QStringList rows;
        // As "Imprimir" finds them: the rows read again, the totals those of the build.
        if (dataset.name() == "RelComis")
            dataset.close();
        dataset.open();
        for (dataset.first(); !dataset.eof(); dataset.next())
            if (dataset.hasField("ATENDENTE"))
                rows << dataset.text("ATENDENTE") + "|" + dataset.text("FORMULA") + "|"
                            + QString::number(dataset.number("COMISSAO"));
            else
                rows << dataset.text("VENDEDOR") + "|" + QString::number(dataset.number("COMISSAO"));
        rows.sort();
        return rows;
    }

    QStringList printedRows;
    QStringList printedTotals;

    // A staging table as a pharmacy's older database has it, without USUARIO.
    void dropUserColumn() { exec("ALTER TABLE RELCOMISSAO DROP USUARIO"); }

    void signedInFixture()
    {
        AddUser(fixture->db(), "GERENTE", "1234");
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        exec("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (1, 'GERENTE')");
    }

    static QString SignIn() { return "type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n"; }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        // Ana: a formula under the cap, one over it, one sold below cost and one at cost.
        order("01", 1, "11/03/26", "Helena Rocha", "Ana");
        formula("01", 1, 1, 100, 40);
        formula("01", 1, 2, 200, 80);
        order("01", 2, "11/05/26", "Rafael Gomes", "Ana");
        formula("01", 2, 1, 50, 60);
        order("02", 3, "11/10/26", "Sônia D'Ávila", "Ana");
        formula("02", 3, 1, 30, 30);
        // BRUNO, on the last day: thousands, and a client's name longer than its column.
        order("01", 4, "11/30/26", "Maria Aparecida Conceição dos Santos", "BRUNO");
        formula("01", 4, 1, 1234.56, 234.56);
        // Orders that earn no commission: a quote, unpaid, resale, after the period, and an
        // attendant who has only such orders.
        order("01", 5, "11/12/26", "Orçamento", "Ana", "Orçam");
        order("01", 6, "11/12/26", "Não pago", "Ana", "Pedido", "NULL");
        order("01", 7, "11/12/26", "Revenda", "Ana", "Pedido", "'11/12/26'", "R");
        order("01", 8, "12/01/26", "Dezembro", "Ana");
        order("01", 9, "11/12/26", "Fiado", "Carla", "Pedido", "NULL");
        for (int number = 5; number <= 9; ++number)
            formula("01", number, 1, 999, 1);
        exec("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR, COMISSAO) VALUES (1, 'ANA', 0)");
        exec("INSERT INTO TABVEND VALUES (2, 'ZECA', 7.77, '10/01/26', '10/31/26')");
    }
    void cleanup() { fixture.reset(); }

    // Each line of the golden file ends in "|", so that its trailing blanks show.
    void textReport()
    {
        CommissionRecorder display;
        MessageRecorder messages;
        QVERIFY(build(display));
        QFile file(KORVINET_SOURCE_DIR "/tests/reports/commissions_memo5.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList golden = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        for (QString &line : golden)
            line.chop(1);
        QCOMPARE(display.lines, golden);
        QCOMPARE(messages.messages, QStringList());
        QVERIFY(display.buttonsDisabled && display.periodAccepted && display.textShown && display.ready);
    }

    void stagedRowsAndTotals()
    {
        exec("INSERT INTO RELCOMISSAO (ATENDENTE, CLIENTE, USUARIO) VALUES ('OUTRO', 'de uma montagem anterior', "
             "'GERENTE')");
        CommissionRecorder display;
        QVERIFY(build(display));
        // The client and formula columns keep their blanks; the starred formula has no row.
        QCOMPARE(staged(), QStringList({
                               "Ana|2026-11-03|Helena Rocha                       |01.1-1      |100|40|60|3|3",
                               "Ana|2026-11-03|Helena Rocha                       |01.1-2      |200|80|120|5|10",
                               "Ana|2026-11-10|Sônia D'Ávila                      |02.3-1      |30|30|0|0|0",
                               "BRUNO|2026-11-30|Maria Aparecida Conceição dos Santos|01.4-1      |1234.56|234.56|1000|5|61.73",
                           }));
        // Ana's total and period; BRUNO has no row to take his, ZECA was not listed.
        QCOMPARE(vendors(), QStringList({"ANA|13|01/11/26|30/11/26", "ZECA|7.77|01/10/26|31/10/26"}));
    }

    // Capitals as the server's UPPER makes them, accents included: "Débora" is DÉBORA's row.
    void accentedAttendantFindsHerRow()
    {
        order("01", 10, "11/20/26", "Cliente", "Débora");
        formula("01", 10, 1, 100, 40);
        exec("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR, COMISSAO) VALUES (3, 'DÉBORA', 0)");
        CommissionRecorder display;
        QVERIFY(build(display));
        QVERIFY(display.lines.contains(" Atendente: DÉBORA"));
        QCOMPARE(vendors().last(), QString("DÉBORA|3|01/11/26|30/11/26"));
    }

    void percentageSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("commissions"); // COMISSAO of the rows, as staged()
        QTest::addColumn<QString>("anaTotal");
        const QStringList atFive{"3", "10", "0", "61.73"};
        QTest::newRow("missing") << "" << atFive << "13";
        QTest::newRow("not a number") << "abc" << atFive << "13";
        QTest::newRow("5") << "5" << atFive << "13";
        // 100/40: 6 %; 200/80: 12 % capped at 10 %; 1234,56/234,56: 100 % capped at 10 %.
        QTest::newRow("10") << "10" << QStringList{"6", "20", "0", "123.46"} << "26";
        QTest::newRow("decimal comma") << "2,5" << QStringList{"1.5", "5", "0", "30.86"} << "6.5";
    }

    void percentageSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, commissions);
        QFETCH(QString, anaTotal);
        CommissionRecorder display;
        QVERIFY(build(display, setting));
        QStringList found;
        for (const QString &row : staged())
            found << row.section('|', 8);
        QCOMPARE(found, commissions);
        QCOMPARE(vendors().first().section('|', 1, 1), anaTotal);
    }

    void refusedStatementsAreNamedAndPassed_data()
    {
        QTest::addColumn<bool>("userColumn");
        QTest::addColumn<QString>("refusedInsert");
        const QString values = "('Ana', '2026-11-10', 'Sônia D''Ávila                      ', '02.3-1      ', 30.00, "
                               "30.00, 0.00,    0.00,        0.00";
        QTest::newRow("sem a coluna USUARIO")
            << false
            << "Insert into RELCOMISSAO (ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, PERCENTCOMIS, "
               "COMISSAO) VALUES " + values + ")";
        QTest::newRow("com a coluna USUARIO")
            << true
            << "Insert into RELCOMISSAO (ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, PERCENTCOMIS, "
               "COMISSAO, USUARIO) VALUES " + values + ", 'GERENTE')";
    }

    void refusedStatementsAreNamedAndPassed()
    {
        QFETCH(bool, userColumn);
        QFETCH(QString, refusedInsert);
        if (!userColumn)
            dropUserColumn();
        exec("CREATE EXCEPTION RECUSADO 'recusado'");
        exec("CREATE TRIGGER RECUSA_RELCOMISSAO FOR RELCOMISSAO BEFORE INSERT AS BEGIN "
             "IF (NEW.FORMULA STARTING WITH '02.') THEN EXCEPTION RECUSADO; END");
        exec("CREATE TRIGGER RECUSA_TABVEND FOR TABVEND BEFORE UPDATE AS BEGIN "
             "IF (NEW.COMISSAO IS DISTINCT FROM OLD.COMISSAO OR NEW.DATAINICIAL IS DISTINCT FROM OLD.DATAINICIAL) "
             "THEN EXCEPTION RECUSADO; END");
        CommissionRecorder display;
        MessageRecorder messages;
        QVERIFY(build(display));
        QCOMPARE(messages.messages,
                 QStringList({refusedInsert, "Update TABVEND set COMISSAO = 13.00 WHERE upper(VENDEDOR) = 'ANA'",
                              "Update TABVEND set DATAINICIAL = '2026-11-01' WHERE Upper(VENDEDOR) = 'ANA'"}));
        // The build went on: the other rows, Ana's final date, the whole text.
        QCOMPARE(staged().size(), 3);
        QCOMPARE(vendors().first(), QString("ANA|0||30/11/26"));
        QVERIFY(display.ready);
        QVERIFY(display.lines.contains(QString(96, ' ') + "  Total ANA: R$ 13,00"));
    }

    // Another user's rows and TABVEND totals of another period: with USUARIO they stay,
    // without it the build empties the table; either way the print shows the user's own
    // figures and totals.
    void anotherUsersRows_data() { UserColumnRows(); }

    void anotherUsersRows()
    {
        QFETCH(bool, userColumn);
        if (userColumn) {
            exec("INSERT INTO RELCOMISSAO (ATENDENTE, FORMULA, COMISSAO, USUARIO) VALUES ('Ana', '09.9-9', 500, "
                 "'MARTA')");
        } else {
            dropUserColumn();
            exec("INSERT INTO RELCOMISSAO (ATENDENTE, FORMULA, COMISSAO) VALUES ('Ana', '09.9-9', 500)");
        }
        // Meanwhile MARTA's build of another period wrote Ana's TABVEND row.
        exec("CREATE TRIGGER OUTRA_MONTAGEM FOR TABVEND AFTER UPDATE AS BEGIN "
             "IF (NEW.DATAFINAL IS NOT NULL AND NEW.COMISSAO <> 500) THEN "
             "UPDATE TABVEND SET COMISSAO = 500 WHERE CODIGOVENDEDOR = NEW.CODIGOVENDEDOR; END");
        CommissionRecorder display;
        QVERIFY(build(display));
        const QStringList own{"Ana|01.1-1      |3", "Ana|01.1-2      |10", "Ana|02.3-1      |0",
                              "BRUNO|01.4-1      |61.73"};
        QCOMPARE(staged().size(), userColumn ? 5 : 4);
        QCOMPARE(printedRows, own);
        QCOMPARE(printedTotals, QStringList({"ANA|13", "BRUNO|61.73"}));
    }

    void refusedPeriodWritesNothing()
    {
        exec("INSERT INTO RELCOMISSAO (ATENDENTE) VALUES ('OUTRO')");
        CommissionRecorder display;
        MessageRecorder messages;
        QVERIFY(!build(display, "5", {2026, 11, 20}, {2026, 11, 19}));
        QCOMPARE(messages.messages,
                 QStringList{"A data inicial do período tem que ser menor que a data final. Favor corrigir."});
        QVERIFY(display.buttonsDisabled);
        QVERIFY(!display.periodAccepted && !display.textShown && !display.ready);
        QCOMPARE(staged().size(), 1);
        QCOMPARE(vendors().first(), QString("ANA|0||"));
    }

    // Today as the final date is accepted, tomorrow is not; equal dates are a period.
    void periodChecksOnTheWindow()
    {
        signedInFixture();
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("clock 2026-11-30 10:00\n" + SignIn() +
                                                "click BitBtn27\n"
                                                "type MaskEdit3 01/11/26\ntype MaskEdit4 01/12/26\nclick BitBtn13\n"
                                                "dump Memo5\ndump PainelPeriodo3\ndump BitBtn6\n"
                                                "type MaskEdit3 30/11/26\ntype MaskEdit4 29/11/26\nclick BitBtn13\n"
                                                "type MaskEdit4 30/11/26\nclick BitBtn13\n"
                                                "dump PainelPeriodo3\ndump BitBtn6\ndump Bot_Imprimir\n"
                                                "click BotSairPainelRel\n"
                                                "dump Memo5\ndump BitBtn6\ndump Bot_Imprimir\n");
        QCOMPARE(result.status, 4);
        QCOMPARE(result.with("MESSAGE: "),
                 QStringList({"A Data Final do período tem que ser menor ou igual a data atual. Favor corrigir.",
                              "A data inicial do período tem que ser menor que a data final. Favor corrigir."}));
        const QStringList dumps = result.with("DUMP ");
        QCOMPARE(dumps.size(), 9);
        // A refused period: no text report, the panel stays for the dates to be corrected,
        // and the report buttons are usable again.
        QVERIFY2(dumps[0].startsWith("Memo5 visible=0"), qPrintable(dumps[0]));
        QVERIFY2(dumps[1].startsWith("PainelPeriodo3 visible=1"), qPrintable(dumps[1]));
        QVERIFY2(dumps[2].startsWith("BitBtn6 visible=1 enabled=1"), qPrintable(dumps[2]));
        // The last day alone: the text report covers the locked buttons until "&Sair".
        QVERIFY2(dumps[3].startsWith("PainelPeriodo3 visible=0"), qPrintable(dumps[3]));
        QVERIFY2(dumps[4].startsWith("BitBtn6 visible=1 enabled=0"), qPrintable(dumps[4]));
        QVERIFY2(dumps[5].startsWith("Bot_Imprimir visible=1"), qPrintable(dumps[5]));
        QVERIFY2(dumps[6].startsWith("Memo5 visible=0"), qPrintable(dumps[6]));
        QVERIFY2(dumps[7].startsWith("BitBtn6 visible=1 enabled=1"), qPrintable(dumps[7]));
        QVERIFY2(dumps[8].startsWith("Bot_Imprimir visible=0"), qPrintable(dumps[8]));
        // Only BRUNO took an order that day.
        QCOMPARE(staged().size(), 1);
        QVERIFY(staged().first().startsWith("BRUNO|2026-11-30|"));
    }

    // The print's charts: each attendant's commission as the screen totals it, and the share
    // of his formulas sold below cost (Ana: one of four; the one at cost earns nothing but is
    // not below it).
    void chartsShowTheScreensFigures()
    {
        DataModule dm;
        ConnectTo(dm, *fixture);
        dm.sessionUser = "GERENTE";
        CommissionRecorder display;
        QVERIFY(BuildCommissionReport(dm, display,
                                      CommissionRequest{{2026, 11, 1}, {2026, 11, 30}, "5", QDateTime({2026, 12, 1}, {9, 0})}));
        ReportModule rm(dm);
        rm.rvpjKorvinet = KORVINET_SOURCE_DIR "/output/Korvinet.rav";
        dm.RelComis.close();
        const std::vector<ChartData> charts = rm.LayOut("RelComissao").charts();
        QCOMPARE(charts.size(), size_t(2));
        const auto bars = [](const ChartData &chart) {
            QStringList bars;
            for (const ChartBar &bar : chart.bars)
                bars << QString("%1=%2/%3").arg(bar.label).arg(bar.value).arg(bar.count);
            return bars;
        };
        QCOMPARE(bars(charts[0]), (QStringList{"BRUNO=61.73/0", "ANA=13/0"}));
        QCOMPARE(bars(charts[1]), (QStringList{"ANA=25/4", "BRUNO=0/1"}));
        QCOMPARE(display.lines.filter(QRegularExpression("Total (ANA|BRUNO): R\\$ ")).join('|').simplified(),
                 QString("Total ANA: R$ 13,00| Total BRUNO: R$ 61,73"));
    }

    // The printed totals are the screen's to the cent: Carla's three formulas earn 0,0645
    // each, 0,19 in all, though each row shows 0,06. BRUNO has no TABVEND row and is paid
    // all the same.
    void printedTotalsAreTheScreens_data() { UserColumnRows(); }

    void printedTotalsAreTheScreens()
    {
        QFETCH(bool, userColumn);
        if (!userColumn)
            dropUserColumn();
        signedInFixture();
        for (int number = 10; number <= 12; ++number) {
            order("03", number, "11/20/26", "Cliente Carla", "Carla");
            formula("03", number, 1, 43, 40);
        }
        ScriptedProgram program(*fixture);
        const QString pdf = program.folder() + "/comissoes.pdf";
        const ScriptResult result = program.run("clock 2026-12-01 09:00\noutput pdf " + pdf + "\n" + SignIn() +
                                                "click BitBtn27\n"
                                                "type MaskEdit3 01/11/26\ntype MaskEdit4 30/11/26\nclick BitBtn13\n"
                                                "dump Memo5\nclick Bot_Imprimir\ndump BitBtn6\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        // The window shows the text report with pt-BR separators.
        QVERIFY(result.with("LINE: ").contains(
            " 30/11/26  Maria Aparecida Conceição dos Santos  01.4-1           1.234,56     234,56   1.000,00     5,00"
            "        61,73"));
        QCOMPARE(result.with("DUMP BitBtn6 ").first().left(19), QString("visible=1 enabled=1"));
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        text.waitForFinished(30000);
        const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(page.contains("Comissões com Base na Margem de Contribuição"), qPrintable(page));
        QVERIFY(page.contains("Período: 01/11/26 a 30/11/26"));
        QVERIFY(page.contains("Atendente: Ana"));
        QVERIFY(page.contains("03/11/26 Helena Rocha 01.1-2 200,00 80,00 120,00 5,00 10,00"));
        QCOMPARE(result.with("LINE: ").filter(QRegularExpression("^ +Total CARLA: R\\$ 0,19$")).size(), 1);
        QVERIFY2(page.contains("Comissão de Ana: 3 fórmula(s) 13,00"), qPrintable(page));
        QVERIFY(page.contains("Comissão de BRUNO: 1 fórmula(s) 61,73"));
        QVERIFY(page.contains("20/11/26 Cliente Carla 03.10-1 43,00 40,00 3,00 0,15 0,06"));
        QVERIFY(page.contains("Comissão de Carla: 3 fórmula(s) 0,19"));
        QVERIFY(page.contains("Total das comissões: 3 atendente(s), 7 fórmula(s) 74,92"));
    }
};

QTEST_MAIN(TestCommissions)
#include "test_commissions.moc"
