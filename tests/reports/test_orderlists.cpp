// The order lists, built by scripted runs of the real program over a small fixture.
#include "reports/orderlists.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tools/demo_data.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {



// Returns two script steps that type the initial and final dates into MaskEdit1 and MaskEdit2,
// each ending in a newline so it can sit between other steps. Dates are typed as dd/mm/yy, while
// PEDIDOS and PARAMESP hold mm/dd/yy: typing "01/11/26" to "30/11/26" stores '11/01/26' and
// '11/30/26', as eachButtonListsItsOrders checks.
QString Period(const QString &from, const QString &to)
{
    return "type MaskEdit1 " + from + "\ntype MaskEdit2 " + to + "\n";
}

} // namespace

// Every test gets a fresh fixture from init, drives the program with a ScriptedProgram script,
// then reads back what it left: rows in RP_LISTPED, PARAMESP, the shown messages, control dumps
// and the words of the PDFs written.
class TestOrderLists : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

    void exec(const QString &sql) { fixture->db().execute(sql); }

    // Inserts one order at station '01'. The client defaults to "Cliente <number>", otherwise its
    // quotes are doubled; QDEFORMULAS is 0 for imported "R" and 2 otherwise; PRECOFINAL is total
    // minus discount; an empty paid date stores NULL, which the lists treat as unpaid; a null
    // convenio stores NULL while " " stores a single blank. Dates are mm/dd/yy.
    void order(int number, const QString &kind, const QString &attendant, const QString &date, double total,
               double discount, const QString &paid, const QString &convenio, const QString &imported,
               const QString &client = QString())
    {
        // The three-argument arg fills %3, %4 and %5 with attendant, date and kind in one pass;
        // only the client name has its quotes doubled, so attendant, date, paid, convenio and
        // imported must not contain an apostrophe.
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, RECEBIDOPOR, DATAPEDIDO, TIPOPEDIDO, QDEFORMULAS, "
                     "PRECOTOTAL, DESCONTO, PRECOFINAL, SINAL, VALORRESTANTE, DATAPAGAMENTO, CONVENIO, IMPORTADO) "
                     "VALUES ('01', %1, '%2', '%3', '%4', '%5', %6, %7, %8, %9, 0, 0, %10, %11, '%12')")
                 .arg(number)
                 .arg(client.isEmpty() ? QString("Cliente %1").arg(number) : QString(client).replace("'", "''"))
                 .arg(attendant, date, kind)
                 .arg(imported == "R" ? 0 : 2)
                 .arg(total)
                 .arg(discount)
                 .arg(total - discount)
                 .arg(paid.isEmpty() ? "NULL" : "'" + paid + "'")
                 .arg(convenio.isNull() ? "NULL" : "'" + convenio + "'")
                 .arg(imported));
    }

    // The server refuses the staging row of that order, as a constraint would.
    void refuseStagingOf(int order)
    {
        // The exception's text is what refusedRowKeepsTheRowsBeforeIt expects inside the shown
        // message.
        exec("CREATE EXCEPTION PEDIDO_RECUSADO 'Pedido recusado pelo servidor'");
        // Fired before each insert into RP_LISTPED, the trigger lets every other order through, so
        // the rows staged ahead of the refused order are written before the build stops.
        exec(QString("CREATE TRIGGER RECUSA FOR RP_LISTPED BEFORE INSERT AS BEGIN IF (NEW.NPEDIDO = %1) THEN "
                     "EXCEPTION PEDIDO_RECUSADO; END").arg(order));
    }

    // Returns the order numbers GERENTE has in RP_LISTPED under the given title, which the build
    // stores in OBSERVACAO, sorted by number so the comparison does not depend on the build's own
    // order; quotes in the title are doubled for the literal.
    QList<int> listed(const QString &title)
    {
        QList<int> numbers;
        for (const Row &r : fixture->db().query("select NPEDIDO from RP_LISTPED where USUARIO = 'GERENTE' and "
                                                "OBSERVACAO = '" + QString(title).replace("'", "''") +
                                                "' order by NPEDIDO"))
            numbers << r.integer("NPEDIDO");
        return numbers;
    }

private Q_SLOTS:
    // Eight orders around November 2026: 4 is an estimate, 5 totals zero, 6 is a "Repos", 7 was
    // placed in October but paid in November, 2 is an unpaid resale order with items and a
    // convenio, 3 carries a convenio and a client with an apostrophe, and 8 has a blank convenio.
    // Each case below picks its own subset.
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        AddPharmacy(fixture->db());
        // Attendants as registered; the orders spell them in other capitals ("Ana Paula", "BRUNO",
        // "bruno"), which the statement matches through Upper.
        exec("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR) VALUES (1, 'ANA PAULA')");
        exec("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR) VALUES (2, 'BRUNO')");
        order(1, "Pedido", "Ana Paula", "11/05/26", 100, 10, "11/06/26", QString(), "M");
        // A delivery fee of 5 for order 1, which valuesOfTheRows expects in its final price: 100 -
        // 10 + 5 = 95.
        exec("INSERT INTO ENTREGAR (ESTACAO, PEDIDO, SEDEX_DOMICILIO, TAXA) VALUES ('01', 1, 'D', 5)");
        order(2, "Pedido", "BRUNO", "11/10/26", 200, 0, "", "Banco do Povo", "R");
        // Order 2 is imported as "R", so its QDEFORMULAS is 0 and its count comes from these
        // items: 2 + 3 = 5.
        exec("INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, QDE) VALUES ('01', 2, 'RV1', 2)");
        exec("INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, QDE) VALUES ('01', 2, 'RV2', 3)");
        order(3, "Pedido", "bruno", "11/12/26", 50, 0, "11/20/26", "Metalúrgica São José", "M", "Joana D'Ávila");
        order(4, "Orçam", "Ana Paula", "11/15/26", 80, 0, "", QString(), "m");
        order(5, "Pedido", "Ana Paula", "11/16/26", 0, 0, "11/16/26", QString(), "M");
        order(6, "Repos", "BRUNO", "11/17/26", 30, 0, "11/18/26", QString(), "P");
        order(7, "Pedido", "Ana Paula", "10/20/26", 70, 0, "11/03/26", QString(), "M");
        // A convenio of one blank counts as none, as the statement's "convenio = ' '" test shows,
        // so order 8 lands in the "sem convênio" lists.
        order(8, "Pedido", "BRUNO", "11/25/26", 40, 0, "", " ", "M");
    }
    void cleanup() { fixture.reset(); }

    // Expected sets for November: "Data Pedido" leaves out the estimate 4, the zero-priced 5, the
    // "Repos" 6 and October's 7; the payment-date lists take 7, paid on 11/03/26; the paid lists
    // drop the unpaid 2 and 8; BitBtn3 keeps 5 and 6 but not 3, which has a convenio.
    void eachButtonListsItsOrders_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<int>>("orders");
        QTest::newRow("Data do Pedido") << "BitBtn6" << "Data Pedido" << QList<int>{1, 2, 3, 8};
        QTest::newRow("sem convênio") << "btn1" << "Data Pedido / Sem Convênio" << QList<int>{1, 8};
        QTest::newRow("quitados") << "btn5" << "Quitados / Atendente" << QList<int>{1, 3};
        QTest::newRow("quitados sem convênio") << "btn3" << "Quit./Atend. s/ Convênios" << QList<int>{1};
        QTest::newRow("data do pagamento") << "btn2" << "Data do Pagamento" << QList<int>{1, 3, 7};
        QTest::newRow("pagamento sem convênio") << "btn7" << "Data Pagto/Sem Convênio" << QList<int>{1, 7};
        QTest::newRow("não quitados") << "btn6" << "Não Quitados" << QList<int>{2, 8};
        QTest::newRow("em aberto sem convênio") << "btn4" << "Em Aberto / Sem Convênios" << QList<int>{8};
        QTest::newRow("por data") << "BitBtn3" << "Quitados sem Convênios" << QList<int>{1, 5, 6};
    }
    // Opens the panel with the row's button, types the November period, builds with BitBtn4, then
    // checks the staged rows, the count line, that the PDF exists and that PARAMESP holds exactly
    // one row with the period as mm/dd/yy and an empty description.
    void eachButtonListsItsOrders()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QList<int>, orders);
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("output pdf " + program.folder() + "/lista.pdf\n" + SignInAsGerente +
                                                "click " + button + "\n" + Period("01/11/26", "30/11/26") +
                                                "click BitBtn4\ndump Memo1\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        QCOMPARE(listed(title), orders);
        QVERIFY(result.with("LINE: ").contains(QString("Quantidade de Pedidos: %1").arg(orders.size())));
        QVERIFY(QFile::exists(program.folder() + "/lista.pdf"));
        QCOMPARE(fixture->db().query("select count(*) N from PARAMESP where DATAINICIAL = '11/01/26' and "
                                     "DATAFINAL = '11/30/26' and DESCRICAO = ''")[0].integer("N"), 1);
    }

    // Checks values computed while staging rather than copied: order 1's final price with its fee,
    // order 2's count from its items, the attendant of "Ana Paula" and "bruno" shown in capitals,
    // and the signed-in user stored with each row.
    void valuesOfTheRows()
    {
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("output pdf " + program.folder() + "/lista.pdf\n" + SignInAsGerente +
                                                "click BitBtn6\n" + Period("01/11/26", "30/11/26") + "click BitBtn4\n");
        QCOMPARE(result.status, 0);
        const Rows rows = fixture->db().query("select * from RP_LISTPED order by NPEDIDO");
        QCOMPARE(rows.size(), size_t(4));
        // The delivery fee goes into the final price; an order without formulas counts its items.
        QCOMPARE(rows[0].number("PRECO_FINAL"), 95.0);
        QCOMPARE(rows[0].number("PRECO_TOTAL"), 100.0);
        QCOMPARE(rows[0].text("ATENDENTE"), QString("ANA PAULA"));
        QCOMPARE(rows[1].integer("QDE_FORMULAS"), 5);
        QCOMPARE(rows[1].number("PRECO_FINAL"), 200.0);
        QCOMPARE(rows[2].text("CLIENTE"), QString("Joana D'Ávila"));
        QCOMPARE(rows[2].text("ATENDENTE"), QString("BRUNO"));
        QCOMPARE(rows[0].text("USUARIO"), QString("GERENTE"));
        const QString text = PdfWords(program.folder() + "/lista.pdf");
        QVERIFY2(text.contains("Joana D'Ávila"), qPrintable(text));
        QVERIFY(text.contains("Atendente: BRUNO"));
        QVERIFY(text.contains("Total geral: 4 pedido(s)"));
        QVERIFY(text.contains("Período: 01/11/26 a 30/11/26")); // the heading reads the user's period
    }

    // With "s" given to ScriptedProgram the same button lists only order 4, the estimate; its
    // IMPORTADO is lowercase "m" and still matches, since the statement compares
    // Upper(pedidos.Importado) with 'M'.
    void quotesInsteadOfOrders()
    {
        ScriptedProgram program(*fixture, "s");
        const ScriptResult result =
            program.run(SignInAsGerente + "click BitBtn6\n" + Period("01/11/26", "30/11/26") + "click BitBtn4\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(listed("Data Pedido"), QList<int>{4});
    }

    // TABVEND now spells the attendant "Bruno" while orders hold "BRUNO" and "bruno"; both match,
    // and order 6 stays out as a "Repos". The chosen name is kept as typed in PARAMESP.DESCRICAO.
    void chosenAttendantInOtherCapitals()
    {
        exec("UPDATE TABVEND SET VENDEDOR = 'Bruno' WHERE CODIGOVENDEDOR = 2");
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run(SignInAsGerente + "click btn5\n" + Period("01/11/26", "30/11/26") +
                                                "choose ComboBox1 Bruno\nclick BitBtn4\n");
        QCOMPARE(result.status, 0);
        // With an attendant chosen, "Quitados" lists the attendant's orders whether paid or not.
        QCOMPARE(listed("Quitados / Atendente"), (QList<int>{2, 3, 8}));
        QCOMPARE(fixture->db().query("select DESCRICAO from PARAMESP")[0].text("DESCRICAO"), QString("Bruno"));
    }

    // A product kind appends " - Manip" or " - Revenda" to the title: manipulated keeps 1 and 5
    // but not the "Repos" 6, resale keeps only order 2, the one imported as "R". Both runs reuse
    // one program, so the titles tell the builds apart.
    void productKindCutsTheTitle()
    {
        ScriptedProgram program(*fixture);
        ScriptResult result = program.run(SignInAsGerente + "click BitBtn3\nclick rbManipulados\n" +
                                          Period("01/11/26", "30/11/26") + "click BitBtn4\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(listed("Quitados sem Convênios - Manip"), (QList<int>{1, 5}));
        result = program.run(SignInAsGerente + "click BitBtn6\nclick rbRevenda\n" + Period("01/11/26", "30/11/26") +
                             "click BitBtn4\n");
        QCOMPARE(listed("Data Pedido - Revenda"), QList<int>{2});
    }

    // Each build uses exactly the options of the button that opened its panel, whatever was
    // opened, cancelled or refused before.
    void optionsDoNotPileUp()
    {
        // Each completed build writes the next PDF name in turn, lista.pdf, lista-2.pdf,
        // lista-3.pdf; the cancelled panel and the refused date write none, so the three files map
        // to the three builds in order.
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run(
            "output pdf " + program.folder() + "/lista.pdf\n" + SignInAsGerente +
            "click btn6\nclick BitBtn5\n"                                             // "Não Quitados", cancelled
            "click btn5\n" + Period("01/11/26", "30/11/26") + "click BitBtn4\n"       // "Quitados / Atendente"
            "click btn4\n" + Period("31/02/26", "30/11/26") + "click BitBtn4\n"       // refused date, box closed
            "click BitBtn6\n" + Period("01/11/26", "30/11/26") + "click BitBtn4\n"    // "Data do Pedido"
            "click btn6\n" + Period("01/11/26", "30/11/26") + "click BitBtn4\n");
        // Status 4 comes with the run's only message, the one for the refused date.
        QCOMPARE(result.status, 4);
        QCOMPARE(result.with("MESSAGE: "), QStringList{"'31/02/26' não é uma data válida."});
        // Each list by attendant replaces the user's rows: its PDF tells what it listed.
        const QStringList expected = {"Quitados / Atendente", "Total geral: 2 pedido(s)", "Data Pedido",
                                      "Total geral: 4 pedido(s)", "Não Quitados", "Total geral: 2 pedido(s)"};
        // expected holds a title and a total per PDF, read at 2 * i and 2 * i + 1.
        const QStringList pdfs = {"lista.pdf", "lista-2.pdf", "lista-3.pdf"};
        for (int i = 0; i < pdfs.size(); ++i) {
            const QString text = PdfWords(program.folder() + "/" + pdfs[i]);
            QVERIFY2(text.contains("Lista de Pedidos por Atendente - " + expected[2 * i]), qPrintable(text));
            QVERIFY2(text.contains(expected[2 * i + 1]), qPrintable(text));
        }
        // The last build, "Não Quitados", leaves the unpaid orders 2 and 8.
        QCOMPARE(listed("Não Quitados"), (QList<int>{2, 8}));
    }

    // January 2025 holds no order, so BitBtn6 and then BitBtn3 each show their own message, in
    // that order, and the progress panel ends hidden both times.
    void emptyPeriodSaysSo()
    {
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run(SignInAsGerente + "click BitBtn6\n" + Period("01/01/25", "31/01/25") +
                                                "click BitBtn4\nclick BitBtn3\n" + Period("01/01/25", "31/01/25") +
                                                "click BitBtn4\ndump PainelTermometro\n");
        QCOMPARE(result.status, 4);
        QCOMPARE(result.with("MESSAGE: "),
                 QStringList({"(5) Dados não encontrados para gerar o relatório.",
                              "(6) Dados não encontrados para gerar o relatório."}));
        QVERIFY(result.with("DUMP PainelTermometro ").first().startsWith("visible=0"));
    }

    // Between the build and "Visualizar" (BitBtn23) two panels are opened and never built; the
    // second PDF still shows the four orders of the one build.
    void visualizarShowsTheLastBuildAgain()
    {
        ScriptedProgram program(*fixture);
        const ScriptResult result =
            program.run("output pdf " + program.folder() + "/lista.pdf\n" + SignInAsGerente + "click BitBtn6\n" +
                        Period("01/11/26", "30/11/26") + "click BitBtn4\nclick btn6\nclick BitBtn6\n"
                        "click BitBtn23\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        const QString again = PdfWords(program.folder() + "/lista-2.pdf");
        QVERIFY2(again.contains("Total geral: 4 pedido(s)"), qPrintable(again));
    }

    // With ENTREGAR dropped the listing statement fails; the message points at diag.txt in the
    // program's folder, which starts with the statement's text and is readable by its owner only
    // (mode 0600).
    void refusedStatementGoesToTheDiagnosticFile()
    {
        exec("DROP TABLE ENTREGAR");
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run(SignInAsGerente + "click BitBtn6\n" + Period("01/11/26", "30/11/26") +
                                                "click BitBtn4\ndump PainelTermometro\ndump BitBtn6\n");
        QCOMPARE(result.status, 4);
        const QString diag = program.folder() + "/zephiron/diag.txt";
        QCOMPARE(result.with("MESSAGE: "), QStringList{"Erro: Ver " + diag});
        QFile file(diag);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).startsWith("select pedidos.Estacao, pedidos.Npedido, pedidos.Nome"));
        QCOMPARE(FileMode(diag), 0600);
        // The build stopped cleanly: the window is usable again.
        QVERIFY(result.with("DUMP PainelTermometro ").first().startsWith("visible=0"));
    }

    // The server refuses a row in the middle of the build: the rows before it stay, the error
    // is shown and the window is usable again. Nothing of the refused row outlives the build:
    // the next builds and "Visualizar" see exactly what the server holds.
    void refusedRowKeepsTheRowsBeforeIt()
    {
        // Four steps: the full November build is refused at order 3; 1 to 11 November ends before
        // order 3 (dated 11/12/26) and stages 1 and 2; BitBtn3 never meets 3, which has a
        // convenio, and stages 1, 5 and 6; then "Visualizar" with the "Data Pedido" panel open.
        refuseStagingOf(3);
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("output pdf " + program.folder() + "/lista.pdf\n" + SignInAsGerente +
                                                "click BitBtn6\n" + Period("01/11/26", "30/11/26") +
                                                "click BitBtn4\ndump PainelTermometro\n"
                                                // a period without the refused order
                                                "click BitBtn6\n" + Period("01/11/26", "11/11/26") +
                                                "click BitBtn4\n"
                                                "click BitBtn3\n" + Period("01/11/26", "30/11/26") +
                                                "click BitBtn4\n"
                                                "click BitBtn6\nclick BitBtn23\n");
        QCOMPARE(result.status, 4);
        const QStringList messages = result.with("MESSAGE: ");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("Pedido recusado pelo servidor"), qPrintable(messages[0]));
        QVERIFY(result.with("DUMP PainelTermometro ").first().startsWith("visible=0"));
        // Both "Data Pedido" builds stage orders 1 and 2; the total of 5 rows is those two plus
        // the three of "Quitados sem Convênios", so nothing of order 3 is left.
        QCOMPARE(listed("Data Pedido"), (QList<int>{1, 2}));
        QCOMPARE(listed("Quitados sem Convênios"), (QList<int>{1, 5, 6}));
        QCOMPARE(fixture->db().query("select count(*) N from RP_LISTPED")[0].integer("N"), 5);
        // The refused build wrote no PDF, so lista.pdf is the shorter period's build and
        // lista-2.pdf is BitBtn3's.
        QVERIFY(PdfWords(program.folder() + "/lista.pdf").contains("Total geral: 2 pedido(s)"));
        QVERIFY(PdfWords(program.folder() + "/lista-2.pdf").contains("Total geral: 3 pedido(s)"));
        // "Visualizar" shows the two "Data Pedido" rows the server holds, not the three of the
        // refused build.
        const QString again = PdfWords(program.folder() + "/lista-3.pdf");
        QVERIFY2(again.contains("Total geral: 2 pedido(s)"), qPrintable(again));
    }

    // Sorted by attendant as stored (Ana Paula, BRUNO, bruno), the build stops at order 3.
    void refusedRowStopsTheBuildWhereItIs()
    {
        // Ordered by RecebidoPor and then date, "Ana Paula" (1) and "BRUNO" (2, 8) are staged
        // before "bruno" (3), so three rows are in before the refusal.
        refuseStagingOf(3);
        ScriptedProgram program(*fixture);
        const ScriptResult result =
            program.run(SignInAsGerente + "click BitBtn6\n" + Period("01/11/26", "30/11/26") + "click BitBtn4\n");
        QCOMPARE(result.status, 4);
        QCOMPARE(listed("Data Pedido"), (QList<int>{1, 2, 8}));
    }

    // Where diag.txt cannot be written, the server's own message is shown instead of
    // pointing at a file that does not exist.
    void unwritableDiagnosticFolderShowsTheServersMessage()
    {
        exec("DROP TABLE ENTREGAR");
        ScriptedProgram program(*fixture);
        // A folder where the file should be: nothing can write it (the tests may run as root,
        // for whom permissions are no obstacle).
        QFile::remove(program.folder() + "/zephiron/diag.txt");
        // A directory at the file's path makes writing diag.txt fail for any user; the remove
        // first clears a file left there by an earlier run.
        QVERIFY(QDir().mkpath(program.folder() + "/zephiron/diag.txt"));
        const ScriptResult result =
            program.run(SignInAsGerente + "click BitBtn6\n" + Period("01/11/26", "30/11/26") + "click BitBtn4\n");
        QCOMPARE(result.status, 4);
        const QStringList messages = result.with("MESSAGE: ");
        QCOMPARE(messages.size(), 1);
        // The server's own text names the dropped table, and no path to a diagnostic file is
        // given.
        QVERIFY2(messages[0].contains("ENTREGAR"), qPrintable(messages[0]));
        QVERIFY(!messages[0].contains("diag.txt"));
    }

    void invalidDatesStoreNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("31 February") << "31/02/24";
    }
    // An empty field is shown through its mask as "  /  /  "; on a refused date the period panel
    // stays open, PARAMESP keeps a null DATAINICIAL and nothing is staged.
    void invalidDatesStoreNothing()
    {
        QFETCH(QString, typed);
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run(SignInAsGerente + "click BitBtn6\n" + Period(typed, "30/11/26") +
                                                "click BitBtn4\ndump PainelPeriodo\n");
        QCOMPARE(result.status, 4);
        const QString shown = typed.isEmpty() ? "  /  /  " : typed;
        QCOMPARE(result.with("MESSAGE: "), QStringList{"'" + shown + "' não é uma data válida."});
        QVERIFY(result.with("DUMP PainelPeriodo ").first().startsWith("visible=1"));
        QVERIFY(fixture->db().query("select DATAINICIAL from PARAMESP")[0].isNull("DATAINICIAL"));
        QCOMPARE(fixture->db().query("select count(*) N from RP_LISTPED")[0].integer("N"), 0);
    }

    // The statement must match character for character, double spaces included. OnlyPaid is set
    // yet no payment condition appears, since an attendant is chosen, as in
    // chosenAttendantInOtherCapitals; the filter "Ana" becomes Upper(...) = 'ANA', and
    // ExcludeConvenio adds the null-or-blank convenio test.
    void statementsCharacterForCharacter()
    {
        ReportWorkflow workflow;
        workflow.OnlyPaid = true;
        workflow.ExcludeConvenio = true;
        workflow.AttendantFilter = "Ana";
        const QString sql = OrderListByAttendantStatement(workflow, {"GERENTE", "S", "M"}, "11/01/26", "11/30/26");
        QCOMPARE(sql, QString("select pedidos.Estacao, pedidos.Npedido , pedidos.Nome, pedidos.recebidopor, case "
                              "when(pedidos.qdeformulas > 0) then pedidos.qdeformulas else (Select Sum(Itens.Qde) from  "
                              "Itens where Itens.NPedido = Pedidos.NPedido and Itens.Estacao = Pedidos.Estacao group by "
                              "Itens.Estacao, Itens.NPedido) end QdeFormulas, pedidos.precototal, pedidos.desconto, "
                              "pedidos.precototal - pedidos.desconto precofinal, pedidos.datapedido, pedidos.sinal, "
                              "pedidos.valorrestante from pedidos  where (pedidos.TIPOPEDIDO = 'Orçam') AND "
                              "PEDIDOS.PRECOFINAL > 0 and Upper(pedidos.recebidopor) = 'ANA'  and (pedidos.convenio is "
                              "null or pedidos.convenio = ' ') and (pedidos.datapedido BETWEEN '11/01/26' AND "
                              "'11/30/26') and (Upper(pedidos.Importado) = 'M' ) order by RecebidoPor, datapedido"));
    }

    // Replaces init's fixture with generated demo data and checks only that the PDF carries the
    // demo pharmacy's name, the list's title and a total line, since the number of orders is not
    // fixed here.
    void demoDatabaseListPed()
    {
        fixture = std::make_unique<TestDatabase>(QString(), false);
        GenerateDemoDatabase(fixture->db(), 400);
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("output pdf " + program.folder() + "/demo.pdf\n" + SignInAsGerente +
                                                "click BitBtn6\n" + Period("01/11/26", "30/11/26") + "click BitBtn4\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        const QString text = PdfWords(program.folder() + "/demo.pdf");
        QVERIFY(text.contains("Farmácia Fórmula Viva"));
        QVERIFY(text.contains("Lista de Pedidos por Atendente - Data Pedido"));
        QVERIFY(text.contains("Total geral:"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestOrderLists)
#include "test_orderlists.moc"
