// Which report runs for which panel and code, on which of the user's rows, and the numbered
// messages when there is nothing to show.
#include "data/connections.h"
#include "data/datamodule.h"
#include "output/showreports.h"
#include "platform/messages.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QTest>

// A fresh database, modules and recorder are built before each test and destroyed after it, so no
// rows carry over between tests. Reports do not really run here: chooseOutput records "name:row
// count" and returns a default OutputChoice.
class TestShowReports : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<ReportModule> rm;
    std::unique_ptr<MessageRecorder> messages;
    QStringList ran;       // reports run, with the rows their dataset showed
    QString mainDataset;

    void exec(const QString &sql) { fixture->db().execute(sql); }
    // Every viewer acts for user "ana". The filters compare UPPER(USUARIO), so rows stored for
    // 'ANA' match.
    ReportViewer viewer(const QString &title = "Uso Continuo") { return {*dm, *rm, "ana", title}; }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        dm = std::make_unique<DataModule>();
        ConnectTo(*dm, *fixture);
        rm = std::make_unique<ReportModule>(*dm);
        // Collects the numbered messages the tests compare.
        messages = std::make_unique<MessageRecorder>();
        ran.clear();
        // The engine's part is not under test here: record what it was asked to run.
        rm->rvpjKorvinet = KORVINET_SOURCE_DIR "/output/Korvinet.rav";
        // The row count is read at the moment the output is chosen, from the dataset the report
        // definition names. For example, one matching delivery is recorded as "EntregaDomic1:1".
        rm->chooseOutput = [this](const QString &name) {
            const ReportDefinition *report = rm->project().report(name);
            const ClientDataset *rows = rm->connections.value(report->dataset);
            ran << QString("%1:%2").arg(name).arg(rows->recordCount());
            return OutputChoice{};
        };
    }
    void cleanup()
    {
        // The report module is built on the data module, so it is destroyed first.
        rm.reset();
        dm.reset();
        messages.reset();
        fixture.reset();
    }

    void listReports()
    {
        // With empty tables, PainelRED code 1 and PainelPeriodo code 11 run nothing and show
        // messages (4) and (7).
        ShowListReport(viewer(), "PainelRED", 1);
        ShowListReport(viewer(), "PainelPeriodo", 11);
        QCOMPARE(messages->messages, QStringList({"(4) Dados não encontrados para gerar o relatório.",
                                                  "(7) Dados não encontrados para gerar o relatório."}));
        exec("INSERT INTO LISTENTR (CODLISTENTR, USUARIO) VALUES (1, 'ANA')");
        exec("INSERT INTO LISTENTR (CODLISTENTR, USUARIO) VALUES (2, 'BRUNO')");
        exec("INSERT INTO INDICACOES (REPRESENTANTE) VALUES ('Renata')");
        // The datasets are closed so the next reports read the new rows. Only ANA's delivery
        // passes the filter, giving "EntregaDomic1:1".
        dm->ListEntr.close();
        dm->Indicacoes.close();
        ShowListReport(viewer(), "painelred", 1); // the panel's name is compared in capitals
        ShowListReport(viewer(), "PainelPeriodo", 11);
        QCOMPARE(ran, QStringList({"EntregaDomic1:1", "IndicacoesMedicas:1"}));
        QCOMPARE(rm->rvstm1.unitsFactor, 1.77); // the page settings were applied
    }

    // The report reads its rows as its pages need them; an output chosen before the last page
    // (here: none) leaves no reading open, and the next report reads the rows afresh.
    void halfReadReportLeavesNoReadingOpen()
    {
        // A single server-side block inserts 5000 rows for ANA.
        exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
             "INSERT INTO LISTENTR (CODLISTENTR, USUARIO) VALUES (:I, 'ANA'); I = I + 1; END END");
        bool allReadAtTheChoice = true;
        // Records whether every row had already been fetched when the output was chosen.
        rm->chooseOutput = [&](const QString &) {
            allReadAtTheChoice = dm->ListEntr.allRead();
            return OutputChoice{};
        };
        ShowListReport(viewer(), "PainelRED", 1);
        QVERIFY(!allReadAtTheChoice);
        // After the report, the dataset is closed. Reopening it reads all 5000 rows.
        QVERIFY(!dm->ListEntr.active());
        dm->ListEntr.open();
        QCOMPARE(dm->ListEntr.recordCount(), 5000);
    }

    // The rows below include three for ANA (two "Uso Continuo", one "Outro título") and one for
    // BRUNO. Codes 2 and 6 show all 3 of ANA's rows, code 7 shows her 2 "Uso Continuo" rows, and
    // 72 with "Banco do Povo" narrows that to 1. Code3 1 runs CurvABC on an empty working copy,
    // which runs with no message.
    void statementReports_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("code3");
        QTest::addColumn<QString>("convenio");
        QTest::addColumn<QString>("expected");
        QTest::newRow("convênio por fórmula: só o usuário") << 2 << 0 << "" << "FeConvNaoQuitFormulas:3";
        QTest::newRow("convênio quitado: só o usuário") << 6 << 0 << "" << "FechamentoConv:3";
        QTest::newRow("uso contínuo: só o usuário e o título") << 7 << 0 << "" << "UsoContinuo:2";
        QTest::newRow("uso contínuo de um convênio") << 72 << 0 << "Banco do Povo" << "UsoContinuo2:1";
        QTest::newRow("curva ABC") << 0 << 1 << "" << "CurvABC:0";
    }
    void statementReports()
    {
        QFETCH(int, code);
        QFETCH(int, code3);
        QFETCH(QString, convenio);
        QFETCH(QString, expected);
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, OBSERVACAO, CONVENIO, FORMULA) VALUES (1, 'ANA', 'Uso Continuo', "
             "'Banco do Povo', '20/11/26')");
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, OBSERVACAO, CONVENIO, FORMULA) VALUES (2, 'ANA', 'Uso Continuo', "
             "'Metalúrgica', '05/11/26')");
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, OBSERVACAO, FORMULA) VALUES (3, 'BRUNO', 'Uso Continuo', '01/11/26')");
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, OBSERVACAO, FORMULA) VALUES (4, 'ANA', 'Outro título', '01/11/26')");
        PrepareWorkingCopyDatabase(dm->sqlcon2);
        ShowStatementReport(viewer(), code, code3, convenio);
        QCOMPARE(ran, QStringList{expected});
        QCOMPARE(messages->messages, QStringList());
        // Whatever filter the report needed is removed afterwards.
        QVERIFY(!dm->FeConv.filtered());
    }

    // The dates cross a year end. They must come out by date, 05/12/26, 20/12/26, then 02/01/27,
    // while sorting as plain text would put "02/01/27" first.
    void continuousUseInOrderOfTheNextOrder()
    {
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, OBSERVACAO, FORMULA) VALUES (1, 'ANA', 'Uso Continuo', '02/01/27')");
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, OBSERVACAO, FORMULA) VALUES (2, 'ANA', 'Uso Continuo', '20/12/26')");
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, OBSERVACAO, FORMULA) VALUES (3, 'ANA', 'Uso Continuo', '05/12/26')");
        QStringList order;
        rm->chooseOutput = [&](const QString &) {
            for (int i = 0; i < dm->FeConv.recordCount(); ++i)
                order << dm->FeConv.visibleRow(i)[dm->FeConv.columnIndex("FORMULA")].toString();
            return OutputChoice{};
        };
        ShowStatementReport(viewer(), 7, 0, QString());
        QCOMPARE(order, QStringList({"05/12/26", "20/12/26", "02/01/27"}));
    }

    void emptyStatementSaysSo()
    {
        // Code 5 over an empty table shows message (8) and runs nothing.
        ShowStatementReport(viewer(), 5, 0, QString());
        QCOMPARE(messages->messages, QStringList{"(8) Dados não encontrados para gerar o relatório."});
        QVERIFY(ran.isEmpty());
    }

    void filterTexts()
    {
        QCOMPARE(OrderListFilter("ana", "Data Pedido"), QString("(UPPER(USUARIO) = 'ANA') and OBSERVACAO = 'Data Pedido'"));
        // The user is put in capitals and its apostrophe doubled: "d'ávila" becomes 'D''ÁVILA'.
        QCOMPARE(DeliveriesFilter("d'ávila"), QString("(UPPER(USUARIO) = 'D''ÁVILA')"));
        // The comparison is exact, including the two spaces after the first "and".
        QCOMPARE(ContinuousUseFilter("ana", "Uso Continuo", "Banco"),
                 QString("(UPPER(USUARIO) = 'ANA') and  (OBSERVACAO = 'Uso Continuo') and CONVENIO = 'Banco'"));
    }
};

// As in the other file, the moc output is included because the Q_OBJECT class is declared in this
// .cpp.
QTEST_MAIN(TestShowReports)
#include "test_showreports.moc"
