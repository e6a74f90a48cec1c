// The convênio statements over a small fixture: the rows each variant stages, the totals
// of each convênio, what the log says, and what happens to a row the server refuses.
#include "data/datamodule.h"
#include "reports/convenios.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// One RP_FECONV row as read back by staged(), keeping only the columns the assertions compare.
struct Staged {
    int codigo;
    QString convenio;
    QString pedido;
    QString formula;
    double prunit;
    double prtotal;
    double totqde;
    double totvalor;
};


} // namespace

// Each test slot starts from a new TestDatabase and DataModule made in init and dropped in
// cleanup, so no rows carry from one test to the next.
class TestConvenios : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    // Created only after init has written ANA's PARAMESP row, then connected to the fixture.
    std::unique_ptr<DataModule> dm;
    // Replaced in init, so log lines and flags always belong to the current test alone.
    ProgressRecorder progress;
    // Replaced in init; oneConvenio shows that a settled build can overwrite its ConvenioFilter
    // with the convênio stored in PARAMESP.
    ReportWorkflow workflow;

    // Runs the SQL straight on the fixture's database, so rows written here are there before any
    // build reads them.
    void exec(const QString &sql) { fixture->db().execute(sql); }

    // Makes an SQL literal by doubling each single quote, so D'Ávila becomes 'D''Ávila'; a null
    // QString becomes NULL while an empty one becomes '', which is how order() tells "no convênio"
    // from "an empty one".
    static QString Text(const QString &value) { return value.isNull() ? "NULL" : "'" + QString(value).replace("'", "''") + "'"; }

    // Writes one order on station '01' whose client is "Cliente N" with phone "3333-N"; an empty
    // paid leaves DATAPAGAMENTO NULL, which marks the order unsettled.
    void order(int number, const QString &convenio, double total, double discount, const QString &paid = QString(),
               const QString &kind = "Pedido", const QString &imported = "M", const QString &date = "11/10/26")
    {
        // PRECOFINAL is total minus discount, so order(1, "Alfa Saúde", 12, 2) stores 12, 2 and
        // 10; the multi-argument arg calls fill %2/%3 and %7/%8/%9 in the order given.
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, FONE, DATAPEDIDO, TIPOPEDIDO, PRECOTOTAL, DESCONTO, "
                     "PRECOFINAL, DATAPAGAMENTO, CONVENIO, IMPORTADO) VALUES ('01', %1, 'Cliente %1', '3333-%1', '%2', "
                     "'%3', %4, %5, %6, %7, %8, '%9')")
                 .arg(number)
                 .arg(date, kind)
                 .arg(total)
                 .arg(discount)
                 .arg(total - discount)
                 .arg(paid.isEmpty() ? "NULL" : "'" + paid + "'", Text(convenio), imported));
    }

    // Writes one formula of an order; the name goes through Text, so an empty name is stored as ''
    // and not as NULL.
    void formula(int order, int number, const QString &name, int labels, double price)
    {
        exec(QString("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA, QDEROTULOS, PRECOFORMULA) "
                     "VALUES ('01', %1, %2, %3, %4, %5)")
                 .arg(order)
                 .arg(number)
                 .arg(Text(name))
                 .arg(labels)
                 .arg(price));
    }

    // Stores a convênio choice in DESCRICAO of ANA's PARAMESP row; oneConvenio expects the settled
    // order statement to take its filter from this value.
    void storeChoice(const QString &description)
    {
        exec("UPDATE PARAMESP SET DESCRICAO = " + Text(description) + " WHERE USUARIO = 'ANA'");
    }

    // Reads the rows of every user, not only ANA's, in CODIGO order, which the index-based
    // assertions depend on.
    QList<Staged> staged()
    {
        QList<Staged> rows;
        for (const Row &r : fixture->db().query("select * from RP_FECONV order by CODIGO"))
            rows.append({r.integer("CODIGO"), r.text("CONVENIO"), r.text("PEDIDO"), r.text("FORMULA"), r.number("PRUNIT"),
                         r.number("PRTOTAL"), r.number("TOTQDE"), r.number("TOTVALOR")});
        return rows;
    }

    // The staged orders, sorted: within a convênio the server returns them in any order.
    QStringList stagedOrders()
    {
        QStringList orders;
        for (const Staged &row : staged())
            orders << row.pedido;
        // Sorting makes the comparison independent of the order the server returns rows in within
        // a convênio.
        orders.sort();
        return orders;
    }

    // Returns the first row with that order and, when a formula is given, that formula; with no
    // match it returns a value-initialized Staged, so the comparison that follows fails instead of
    // reading past the list.
    Staged stagedRow(const QString &pedido, const QString &formula = QString())
    {
        for (const Staged &row : staged())
            if (row.pedido == pedido && (formula.isNull() || row.formula == formula))
                return row;
        return {};
    }

    // The refused row: the server refuses the staging row of that order, as a constraint would.
    void refuseStagingOf(const QString &pedido)
    {
        // The exception can exist only once per database, so a test calls this at most once and
        // afterwards replaces only the trigger, as refusedRowInTheOtherStatements does.
        exec("CREATE EXCEPTION LINHA_RECUSADA 'Linha recusada pelo servidor'");
        // The trigger fires before each insert into RP_FECONV and raises the exception only for
        // the given order, so every other row of the build is still accepted.
        exec("CREATE TRIGGER RECUSA FOR RP_FECONV BEFORE INSERT AS BEGIN IF (NEW.PEDIDO = '" + pedido +
             "') THEN EXCEPTION LINHA_RECUSADA; END");
    }

    // The data table of whichOrdersAreListed shows option "N" listing Pedido and Repos and "S"
    // listing Orçam and Repos; an empty kind lists every product kind.
    StatementRequest request(const QString &option = "N", const QString &kind = QString())
    {
        return {"ANA", option, kind};
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        // The period is stored month first: '11/01/26' is read back at the end of
        // orderStatementTotals as 1 November 2026.
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) VALUES (1, 'ANA', '11/01/26', "
             "'11/30/26')");
        dm = std::make_unique<DataModule>();
        ConnectTo(*dm, *fixture);
        progress = ProgressRecorder();
        workflow = ReportWorkflow();
    }
    void cleanup()
    {
        // dm is connected to the fixture, so it is released first.
        dm.reset();
        fixture.reset();
    }

    // Two orders of 10 and 20 for one convênio and one of 5 for another: the log keeps a
    // running total per convênio and the grand total counts each order once.
    void orderStatementTotals()
    {
        // Only orders 1 to 3 should be staged: 4 has a NULL convênio, 5 an empty one, 6 is settled
        // and 7 falls after the period.
        order(1, "Alfa Saúde", 12, 2);
        order(2, "Alfa Saúde", 20, 0);
        order(3, "Beta Seguros", 5, 0);
        order(4, QString(), 7, 0);   // no convênio
        order(5, "", 8, 0);          // an empty one
        order(6, "Alfa Saúde", 9, 0, "11/20/26"); // settled
        order(7, "Alfa Saúde", 9, 0, QString(), "Pedido", "M", "12/01/26"); // after the period
        workflow.setReportTitle("Não Quitado");
        // A build of this statement stages its rows for ANA and writes a log of running totals to
        // progress.
        BuildUnsettledOrderStatement(*dm, progress, workflow, request());

        const QList<Staged> rows = staged();
        QCOMPARE(rows.size(), 3);
        // CODIGO starts at 1 and follows the staged rows.
        QCOMPARE(rows[0].codigo, 1);
        QCOMPARE(rows[2].codigo, 3);
        QCOMPARE(rows[2].convenio, QString("Beta Seguros"));
        // An order is named by its station and number, so order 1 on station '01' is "01.1".
        const Staged first = stagedRow("01.1");
        QCOMPARE(first.prunit, 2.0);   // the discount
        QCOMPARE(first.prtotal, 12.0); // the price before it
        QCOMPARE(first.totvalor, 10.0);
        // The running total of the first convênio, whichever of its orders comes first.
        QStringList totals = progress.log.filter("Total");
        QVERIFY2(totals[0] == "Total do convênio: 10,00" || totals[0] == "Total do convênio: 20,00",
                 qPrintable(totals[0]));
        totals.removeFirst();
        QCOMPARE(totals, QStringList({"Total do convênio: 30,00", "Total do convênio: 5,00", "Valor Total: 35,00"}));
        // The convênio header is logged once per order, not once per convênio.
        QCOMPARE(progress.log.count("-> Convênio: Alfa Saúde"), 2);
        QVERIFY(!progress.shown);
        const Row stored = fixture->db().query("select USUARIO, OBSERVACAO, TELEFONE, DATA, DATAINICIAL from "
                                               "RP_FECONV where PEDIDO = '01.1'")[0];
        QCOMPARE(stored.text("USUARIO"), QString("ANA"));
        QCOMPARE(stored.text("OBSERVACAO"), QString("Não Quitado"));
        QCOMPARE(stored.text("TELEFONE"), QString("3333-1"));
        // The order's DATA '11/10/26' is read back as 10 November 2026.
        QCOMPARE(stored.date("DATA"), QDate(2026, 11, 10));
        QCOMPARE(stored.date("DATAINICIAL"), QDate(2026, 11, 1));

        // A second build replaces ANA's staged rows, so only the one settled order, 6, is left.
        BuildSettledOrderStatement(*dm, progress, workflow, request());
        QCOMPARE(stagedOrders(), QStringList{"01.6"});
    }

    // One row per formula with a name; every row carries its own convênio's totals.
    void formulaStatementTotals()
    {
        // The order's own prices are zero, so every value staged here comes from its formulas.
        order(1, "Alfa Saúde", 0, 0);
        formula(1, 1, "Cápsulas de magnésio", 4, 100);
        formula(1, 2, "Creme hidratante", 0, 30);
        formula(1, 3, "", 9, 50); // an empty name is neither written nor counted
        order(2, "Beta Seguros", 0, 0);
        formula(2, 1, "Xarope", 2, 8);
        order(3, "Beta Seguros", 0, 0, "11/20/26");
        formula(3, 1, "Loção", 1, 40);
        BuildUnsettledFormulaStatement(*dm, progress, workflow, request());

        const QList<Staged> rows = staged();
        QCOMPARE(rows.size(), 3);
        // PRUNIT is the formula price divided by its labels: 100 / 4 = 25.
        QCOMPARE(stagedRow("01.1", "Cápsulas de magnésio").prunit, 25.0);
        QCOMPARE(stagedRow("01.1", "Creme hidratante").prunit, 30.0); // no labels: the formula's price
        // Both rows are Alfa's: TOTQDE is 4 + 0 labels (the unnamed formula's 9 are left out) and
        // TOTVALOR is 100 + 30 = 130.
        for (int i : {0, 1}) {
            QCOMPARE(rows[i].totqde, 4.0);
            QCOMPARE(rows[i].totvalor, 130.0);
        }
        // Order 3 is settled, so Beta's only row is order 2, worth 8 with 2 labels.
        QCOMPARE(rows[2].pedido, QString("01.2"));
        QCOMPARE(rows[2].totqde, 2.0);
        QCOMPARE(rows[2].totvalor, 8.0);
        // The grand total is 130 + 8 = 138.
        QCOMPARE(progress.log.filter("Total"),
                 QStringList({"Total do convênio: 130,00", "Total do convênio: 8,00", "Valor Total: 138,00"}));
        QVERIFY(progress.log.contains("01.2  Convênio: Beta Seguros"));

        // The settled variant names the formula in the order column.
        BuildSettledFormulaStatement(*dm, progress, workflow, request());
        // The order column reads "01.3-1", order 3 formula 1, and its value is that formula's
        // price, 40.
        QCOMPARE(stagedOrders(), QStringList{"01.3-1"});
        QCOMPARE(staged()[0].totvalor, 40.0);
    }

    void whichOrdersAreListed_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("orders");
        // Order 2 is an Orçam and order 3 a Repos; "S" lists both, while "N" lists the orders that
        // are not quotes.
        QTest::newRow("orders") << "N" << "" << QStringList{"01.1", "01.3", "01.4"};
        QTest::newRow("quotes") << "S" << "" << QStringList{"01.2", "01.3"};
        // Order 3 is stored with IMPORTADO 'm' in small letters yet is listed for kind "M", so the
        // kind matches in either case.
        QTest::newRow("Manipulados") << "N" << "M" << QStringList{"01.1", "01.3"};
        QTest::newRow("Revenda") << "N" << "R" << QStringList{"01.4"};
    }
    void whichOrdersAreListed()
    {
        QFETCH(QString, option);
        QFETCH(QString, kind);
        QFETCH(QStringList, orders);
        order(1, "Alfa", 10, 0, QString(), "Pedido", "M");
        order(2, "Alfa", 10, 0, QString(), "Orçam", "m");
        order(3, "Alfa", 10, 0, QString(), "Repos", "m");
        order(4, "Alfa", 10, 0, QString(), "Pedido", "R");
        BuildUnsettledOrderStatement(*dm, progress, workflow, request(option, kind));
        QCOMPARE(stagedOrders(), orders);
        // The formula statements know no product kind.
        for (int n = 1; n <= 4; ++n)
            formula(n, 1, "F", 1, 1);
        BuildUnsettledFormulaStatement(*dm, progress, workflow, request(option, kind));
        // The kind is ignored here: "N" stages orders 1, 3 and 4, and "S" stages orders 2 and 3.
        QCOMPARE(stagedOrders().size(), option == "S" ? 2 : 3);
    }

    void oneConvenio()
    {
        // The apostrophe in the convênio checks the quoting of the filter in both queries.
        order(1, "D'Ávila Saúde", 10, 0);
        formula(1, 1, "Cápsulas", 1, 10);
        order(2, "Alfa", 20, 0);
        formula(2, 1, "Creme", 1, 20);
        workflow.ConvenioFilter = "D'Ávila Saúde";
        // Only the order query ends with an order by; the filter shows its quote doubled.
        QVERIFY(!FormulaStatementQuery(Settlement::Unsettled, request(), workflow.ConvenioFilter, "11/01/26",
                                       "11/30/26").contains("order by"));
        QVERIFY(OrderStatementQuery(Settlement::Unsettled, request(), workflow.ConvenioFilter, "11/01/26", "11/30/26")
                    .endsWith("A.CONVENIO = 'D''Ávila Saúde' order by A.CONVENIO"));
        BuildUnsettledFormulaStatement(*dm, progress, workflow, request());
        QCOMPARE(stagedOrders(), QStringList{"01.1"});
        QCOMPARE(staged()[0].totvalor, 10.0);
        BuildUnsettledOrderStatement(*dm, progress, workflow, request());
        QCOMPARE(stagedOrders(), QStringList{"01.1"});

        // The settled statement takes the convênio stored with the period.
        exec("UPDATE PEDIDOS SET DATAPAGAMENTO = '11/20/26'");
        storeChoice("Alfa");
        BuildSettledOrderStatement(*dm, progress, workflow, request());
        QCOMPARE(stagedOrders(), QStringList{"01.2"});
        QCOMPARE(workflow.ConvenioFilter, QString("Alfa"));
    }

    void nothingFound()
    {
        // The only order is settled, so the unsettled build stages nothing.
        order(1, "Alfa", 10, 0, "11/20/26");
        // Leftover staging rows: after the build BRUNO's row is still there and ANA's is gone.
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO) VALUES (1, 'BRUNO')");
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO) VALUES (2, 'ANA')");
        BuildUnsettledOrderStatement(*dm, progress, workflow, request());
        // The user's earlier rows go; another user's stay.
        const QList<Staged> left = staged();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].codigo, 1);
        // When nothing is found, the log holds only the search message, with no totals.
        QCOMPARE(progress.log, QStringList{"Procurando pedidos de convênios. Por favor aguarde..."});
        QVERIFY(!progress.shown);
    }

    // The unsettled order statement describes a refused row in its diagnostic file, which
    // it creates, and goes on; the amount stays in the totals.
    void refusedOrderRowIsDescribedAndTheBuildGoesOn()
    {
        order(1, "Alfa", 10, 0);
        order(2, "Alfa", 20, 0);
        order(3, "Beta", 5, 0);
        // The amounts are 10, 20 and 5; order 2's row is refused but its 20 still counts toward
        // the grand total of 35.
        refuseStagingOf("01.2");
        const QString file = StatementDiagnosticFilePath();
        // The file must not exist beforehand, so the test shows that the build creates it.
        QVERIFY(!QFile::exists(file));
        workflow.setReportTitle("Não Quitado");
        BuildUnsettledOrderStatement(*dm, progress, workflow, request());

        QCOMPARE(stagedOrders(), QStringList({"01.1", "01.3"}));
        QVERIFY(progress.log.contains("-> OCORREU UM ERRO. VERIFICAR EM " + file));
        QVERIFY(progress.log.contains("Valor Total: 35,00"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Mode 0600 gives read and write to the owner only.
        QCOMPARE(FileMode(file), 0600); // it describes a client's order
        // Records are separated by CRLF and the fields of one record by a lone CR, so the refused
        // row arrives as a single element.
        const QStringList lines = QString::fromUtf8(written.readAll()).split("\r\n");
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString(" "));
        QVERIFY2(lines[1].startsWith("USUARIO: ANA\rOBSERVREL: Não Quitado\rCODIGO: 2\rCONVENIO: Alfa\r"),
                 qPrintable(lines[1]));
        // The stored date 11/10/26 is written day first, as 10/11/26.
        QVERIFY(lines[1].contains("\rPEDIDO: 01.2\rDATA: 10/11/26\r"));
        QCOMPARE(lines[2], QString("ATENÇÃO: Não foi possível incluir o registro acima."));
    }

    // The other statements: the formula statement describes the row in the log and goes on;
    // the settled order statement stops with the server's message, the rows before it kept.
    void refusedRowInTheOtherStatements()
    {
        order(1, "Alfa", 10, 0);
        formula(1, 1, "Cápsulas", 1, 10);
        order(2, "Alfa", 20, 0);
        formula(2, 1, "Creme", 1, 20);
        refuseStagingOf("01.1");
        BuildUnsettledFormulaStatement(*dm, progress, workflow, request());
        QCOMPARE(stagedOrders(), QStringList{"01.2"});
        // Exactly one "Pedido" detail line is logged, the one for the refused order 1.
        QCOMPARE(progress.log.filter("Pedido..........: ").join(""), QString("Pedido..........: 01.1"));
        QVERIFY(progress.log.contains("Preco Total.....: 10,00"));
        // The refused 10 still counts, giving 10 + 20 = 30.
        QVERIFY(progress.log.contains("Valor Total: 30,00"));

        exec("UPDATE PEDIDOS SET DATAPAGAMENTO = '11/20/26'");
        // The concatenation gives each order its own convênio, Alfa1 and Alfa2; storeChoice("")
        // leaves the settled build no single convênio to filter on.
        exec("UPDATE PEDIDOS SET CONVENIO = 'Alfa' || NPEDIDO");
        storeChoice("");
        // LINHA_RECUSADA already exists, so only the trigger is replaced, now refusing order 2.
        exec("DROP TRIGGER RECUSA");
        exec("CREATE TRIGGER RECUSA FOR RP_FECONV BEFORE INSERT AS BEGIN IF (NEW.PEDIDO = '01.2') THEN "
             "EXCEPTION LINHA_RECUSADA; END");
        try {
            BuildSettledOrderStatement(*dm, progress, workflow, request());
            QFAIL("the refused row must end the build");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains("Linha recusada pelo servidor"), qPrintable(error.message()));
        }
        // The row staged before the refused one stays, and the FeConv dataset is left inactive
        // after the error.
        QCOMPARE(stagedOrders(), QStringList{"01.1"});
        QVERIFY(!dm->FeConv.active());
    }

    // Through the window: the statement is built and laid out; a client whose formulas run
    // over a page has his name again at the top of the next page.
    void statementThroughTheWindow()
    {
        AddPharmacy(fixture->db());
        // The CONVENIO row holds the name that the script later chooses in ComboBox1.
        exec("INSERT INTO CONVENIO (CONVENIO) VALUES ('Alfa Saúde')");
        order(1, "Alfa Saúde", 0, 0);
        // Sixty formulas of one label at 10 each give the 60 formulas and 600,00 expected in the
        // grand total.
        for (int n = 1; n <= 60; ++n)
            formula(1, n, QString("Fórmula %1").arg(n), 1, 10);
        // dm is released so that the scripted program is the only user of the fixture while it
        // runs.
        dm.reset();
        ScriptedProgram program(*fixture);
        const QString pdf = program.folder() + "/convenio.pdf";
        // The script signs in as gerente, opens the window with btn8, types the period day first,
        // chooses the convênio, and prints to the PDF with BitBtn4.
        const ScriptResult result = program.run("output pdf " + pdf +
                                                "\ntype EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n"
                                                "click btn8\ntype MaskEdit1 01/11/26\ntype MaskEdit2 30/11/26\n"
                                                "choose ComboBox1 Alfa Saúde\nclick BitBtn4\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        const QString first = PdfText(pdf, 1), second = PdfText(pdf, 2), third = PdfText(pdf, 3);
        QVERIFY2(first.contains("Cliente 1"), qPrintable(first));
        QVERIFY2(second.contains("Fone: 3333-1") && second.contains("Convênio: Alfa Saúde"), qPrintable(second));
        // If the layout fits on two pages, the third page's text is empty and the totals are
        // looked for on the second.
        const QString last = third.isEmpty() ? second : third;
        QVERIFY2(last.contains("Total geral: 60 fórmula(s)") && last.contains("600,00"), qPrintable(last));
    }
};

// QTEST_MAIN runs each private slot in turn, calling init before it and cleanup after it.
QTEST_MAIN(TestConvenios)
#include "test_convenios.moc"
