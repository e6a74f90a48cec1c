// Each report of the project file, rendered from a small fixture to a PDF and read back.
#include "data/connections.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "output/reportpainter.h"
#include "output/rm.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Starts the program, waits at most 30 seconds for it to end, and returns only what it wrote to
// standard output, decoded as UTF-8. Standard error is dropped, so a program that cannot start or
// times out yields whatever output was read so far, often nothing.
QString Run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line. For example, a line "Pages:     3" gives 3.
// It gives -1 when no such line appears, for instance when pdfinfo cannot run or cannot read the
// file.
int PdfPages(const QString &path)
{
    const QRegularExpressionMatch m =
        QRegularExpression("Pages:\\s+(\\d+)").match(Run("pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// One fixture serves every test, because initTestCase and cleanupTestCase run once around all the
// slots. Rows inserted by one test are still there for the later ones, and Qt runs the slots in
// the order they are declared. For example, the write-failure test lays out ListPed over the rows
// the first test inserted, and orderListByDate deletes them.
class TestReportsPdf : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<ReportModule> rm;
    // Path that the next report is written to. The chooseOutput lambda returns it, so it must be
    // set before a report runs.
    QString pdf;

    // Writes straight to the fixture database, not through the DataModule. The tests close and
    // reopen a dataset that is already open after changing its table.
    void exec(const QString &sql) { fixture->db().execute(sql); }

    // Writes the named report to "<fixture folder>/<name>.pdf", for example ".../ListPed.pdf", and
    // returns the text read back from that PDF.
    QString render(const QString &name)
    {
        pdf = fixture->folder() + "/" + name + ".pdf";
        rm->RunReport(name);
        return PdfText(pdf);
    }

    // Runs of whitespace are folded to single spaces so that a phrase broken across lines still
    // matches. For example, "Total geral:\n70 pedido(s)" matches "Total geral: 70 pedido(s)". Each
    // wanted phrase must appear, and a failure prints the unfolded text.
    void expect(const QString &text, const QStringList &wanted)
    {
        QString flat = text;
        flat.replace(QRegularExpression("\\s+"), " ");
        for (const QString &w : wanted)
            QVERIFY2(flat.contains(w), qPrintable("missing \"" + w + "\" in:\n" + text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        fixture = std::make_unique<TestDatabase>();
        // The project file is looked for under zephiron/rpt in the fixture folder, so the folder
        // is created before the copy. QFile::copy does not overwrite an existing file.
        QDir().mkpath(fixture->folder() + "/zephiron/rpt");
        QVERIFY(QFile::copy(KORVINET_SOURCE_DIR "/output/Korvinet.rav",
                            fixture->folder() + "/zephiron/rpt/korvinet.rav"));
        dm = std::make_unique<DataModule>();
        ConnectTo(*dm, *fixture);
        rm = std::make_unique<ReportModule>(*dm);
        rm->ApplyPageSettings();
        // Every report is sent straight to a PDF at the current path, without asking, whatever its
        // name.
        rm->chooseOutput = [this](const QString &) { return OutputChoice{OutputChoice::PdfFile, pdf}; };

        // This row supplies the page heading. The report prints the CGC digits formatted as
        // "12.345.678/0001-95".
        exec("INSERT INTO DADOSGER (FARMACIA, ENDERECO, NUMERO, CIDADE, ESTADO, CGC, TELEFONE) VALUES "
             "('Farmácia Fórmula Viva', 'Rua Sete de Setembro', '1020', 'São Paulo', 'SP', '12345678000195', "
             "'(11) 3456-7890')");
        // The dates are stored month first and printed day first: '11/01/26' to '11/30/26' appears
        // as "Período: 01/11/26 a 30/11/26".
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) VALUES (1, 'GERENTE', "
             "'11/01/26', '11/30/26')");
        dm->DadosGer.open();
        // Only the GERENTE row of the parameters is read.
        dm->ParamEsp.setCommandText("select * from PARAMESP where USUARIO = 'GERENTE'");
        dm->ParamEsp.open();
    }
    void cleanupTestCase()
    {
        rm.reset();
        dm.reset();
        fixture.reset();
    }

    // Each of the 70 orders has a total of 110, a discount of 10 and a final price of 100. The
    // first 40 belong to ANA PAULA, giving 4.400,00 400,00 4.000,00, and the other 30 to BRUNO,
    // giving 3.300,00 300,00 3.000,00. Together they make 7.700,00 700,00 7.000,00. The day 1 + i
    // % 28 keeps every date between the 1st and the 28th.
    void orderListByAttendantOverPages()
    {
        Database &db = fixture->db();
        // The 70 inserts share one transaction, committed before the dataset is opened.
        db.begin();
        for (int i = 1; i <= 70; ++i)
            db.execute(QString("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, ESTACAO, NPEDIDO, CLIENTE, ATENDENTE, "
                               "QDE_FORMULAS, PRECO_TOTAL, DESCONTO, PRECO_FINAL, SINAL, DATAPEDIDO, VALORRESTANTE, "
                               "OBSERVACAO) VALUES (%1, 'GERENTE', '01', %1, '%2', '%3', 1, 110, 10, 100, 0, '11/%4/26', "
                               "0, 'Data Pedido')")
                           .arg(i)
                           .arg(i == 1 ? QString("Maria D''Ávila") : QString("Cliente %1").arg(i))
                           .arg(i <= 40 ? "ANA PAULA" : "BRUNO")
                           .arg(1 + i % 28));
        // A row of another user with the same title, which the filter must keep out of the report.
        db.execute("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, CLIENTE, ATENDENTE, OBSERVACAO) "
                   "VALUES (99, 'OUTRO', 'De outro usuário', 'ANA PAULA', 'Data Pedido')");
        db.commit();
        dm->ListPed.open();
        // Same text as the filter built for user GERENTE and title "Data Pedido".
        dm->ListPed.setFilter("(UPPER(USUARIO) = 'GERENTE') and OBSERVACAO = 'Data Pedido'");
        dm->ListPed.setFiltered(true);
        // The client of row 1 was written with a doubled apostrophe, as SQL requires, and must
        // print as "Maria D'Ávila".
        const QString text = render("ListPed");
        expect(text, {"Farmácia Fórmula Viva", "12.345.678/0001-95", "Lista de Pedidos por Atendente - Data Pedido",
                      "Período: 01/11/26 a 30/11/26", "Atendente: ANA PAULA", "Maria D'Ávila", "01.1",
                      "Total de ANA PAULA: 40 pedido(s) 4.400,00 400,00 4.000,00",
                      "Total de BRUNO: 30 pedido(s) 3.300,00 300,00 3.000,00",
                      "Total geral: 70 pedido(s) 7.700,00 700,00 7.000,00"});
        QVERIFY(!text.contains("De outro usuário"));
        // The page count comes from the PDF itself, so the footer "Página N de N" is checked
        // against the real number. For example, a 2-page file must contain "Página 2 de 2".
        const int pages = PdfPages(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        expect(text, {QString("Página %1 de %1").arg(pages)});
        // Leaves ListPed unfiltered and closed for the next test, which lays out the same report
        // again.
        dm->ListPed.setFiltered(false);
        dm->ListPed.close();
    }

    // A disk that fills up while the PDF is written: a message naming the file and the
    // reason, and no truncated file left behind.
    void pdfThatCannotBeWrittenLeavesNothing()
    {
        // The check at the end looks for any name beginning with "cheio", so a temporary file
        // beside the target would also be caught.
        pdf = fixture->folder() + "/cheio.pdf";
        const RenderedReport report = rm->LayOut("ListPed"); // the database is read before the limit
        struct rlimit before;
        // The current limit is saved so that it can be restored at the end. The exception is
        // caught, so the restore is reached whether or not the write fails.
        getrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
        struct rlimit small = before;
        // Only the soft limit drops to 4096 bytes and the hard limit stays as it was. Raising the
        // soft limit back afterwards is therefore allowed without privileges.
        small.rlim_cur = 4096;
        // If setrlimit fails, the limit is unchanged, so returning here leaves nothing to restore.
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        QString message;
        try {
            WriteReportPdf(report, pdf, "Lista");
        } catch (const std::exception &error) {
            // If nothing is thrown, the message stays empty and the check below fails.
            message = QString::fromUtf8(error.what());
        }
        setrlimit(RLIMIT_FSIZE, &before);
        // The message names the file, then a carriage return. The next check requires more text
        // after it, that is, a reason.
        QVERIFY2(message.startsWith("Não foi possível gravar o arquivo " + pdf + "\r"), qPrintable(message));
        QVERIFY(message.size() > QString("Não foi possível gravar o arquivo " + pdf + "\r").size());
        // Neither the PDF nor any other file starting with "cheio" may remain.
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QDir(fixture->folder()).entryList({"cheio*"}), QStringList());
        dm->ListPed.close();
    }

    // Two orders are dated '11/05/26' and one '11/06/26', each with a final price of 50. This
    // gives "Total do dia 05/11/26: 2 pedido(s) 100,00", one order on the 6th, and a grand total
    // of 150,00 on a single page.
    void orderListByDate()
    {
        // Clears the 71 rows left by the first test. ListPed is no longer filtered, so all three
        // new rows are shown.
        exec("DELETE FROM RP_LISTPED");
        for (int i = 1; i <= 3; ++i)
            exec(QString("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, ESTACAO, NPEDIDO, CLIENTE, ATENDENTE, "
                         "PRECO_TOTAL, DESCONTO, PRECO_FINAL, DATAPEDIDO, OBSERVACAO) VALUES (%1, 'GERENTE', '02', %1, "
                         "'Cliente %1', 'CARLA', 50, 0, 50, '11/0%2/26', 'Quitados sem Convênios')")
                     .arg(i)
                     .arg(i < 3 ? 5 : 6));
        dm->ListPed.open();
        const QString text = render("ListPed2");
        expect(text, {"Lista de Pedidos por Data - Quitados sem Convênios", "Data do pedido: 05/11/26",
                      "Total do dia 05/11/26: 2 pedido(s) 100,00", "Total do dia 06/11/26: 1 pedido(s)",
                      "Total geral: 3 pedido(s) 150,00", "Página 1 de 1"});
        QCOMPARE(PdfPages(pdf), 1);
        dm->ListPed.close();
    }

    // Centro has one delivery with VALOR 30 and VALOR_PAGAR 0. Zona Sul has two, with 45.5/45.5
    // and 20/20. The first figure of each total matches the sum of VALOR_PAGAR and the second the
    // sum of VALOR: 0,00 30,00 for Centro, 65,50 65,50 for Zona Sul, and 65,50 95,50 for the day.
    void deliveryRoute()
    {
        exec("INSERT INTO LISTENTR (CODLISTENTR, USUARIO, CLIENTE, CONVENIO, ESTACAO, NPEDIDO, HORARIO, ROTA, VALOR, "
             "FORMAPAGAMENTO, VALOR_PAGAR, DATA, HORAI, HORAF, MOTOQUEIRO, LOCALENTREGA) VALUES (1, 'GERENTE', "
             "'João Conceição', '', '01', 12, '09:30', 'Zona Sul', 45.5, 'Dinheiro', 45.5, '11/20/26', '08:00', "
             "'12:00', 'Rogério', 'Vila Mariana')");
        exec("INSERT INTO LISTENTR (CODLISTENTR, USUARIO, CLIENTE, ESTACAO, NPEDIDO, HORARIO, ROTA, VALOR, "
             "VALOR_PAGAR, DATA, HORAI, HORAF, MOTOQUEIRO) VALUES (2, 'GERENTE', 'Ana Lima', '02', 7, '10:00', "
             "'Centro', 30, 0, '11/20/26', '08:00', '12:00', 'Marcos')");
        exec("INSERT INTO LISTENTR (CODLISTENTR, USUARIO, CLIENTE, ESTACAO, NPEDIDO, HORARIO, ROTA, VALOR, "
             "VALOR_PAGAR, DATA, HORAI, HORAF, MOTOQUEIRO) VALUES (3, 'GERENTE', 'Paulo Rocha', '02', 8, '11:00', "
             "'Zona Sul', 20, 20, '11/20/26', '08:00', '12:00', 'Rogério')");
        const QString text = render("EntregaDomic1");
        // The fee, then what the rider collects.
        expect(text, {"Entregas em Domicílio - Rota do Dia", "Data: 20/11/26 Horário: das 08:00 às 12:00",
                      "Taxa de entrega A receber", "Rota: Centro", "Motoqueiro: Rogério", "João Conceição",
                      "Vila Mariana", "Rota Centro: 1 entrega(s) 0,00 30,00",
                      "Rota Zona Sul: 2 entrega(s) 65,50 65,50", "Total do dia: 3 entrega(s) 65,50 95,50"});
        QCOMPARE(PdfPages(pdf), 1);
    }

    // Two doctors of one representative: 4 + 2 = 6 orders and 820.40 + 1200 = 2.020,40, repeated
    // in the grand total.
    void referrals()
    {
        exec("INSERT INTO INDICACOES (REPRESENTANTE, MEDICO, CRMUF, QDEPEDIDOS, VALORTOTAL, DATAINICIAL, DATAFINAL) "
             "VALUES ('Renata Moraes', 'Dr. Sérgio Galvão', '12345-SP', 4, 820.4, '11/01/26', '11/30/26')");
        exec("INSERT INTO INDICACOES (REPRESENTANTE, MEDICO, CRMUF, QDEPEDIDOS, VALORTOTAL, DATAINICIAL, DATAFINAL) "
             "VALUES ('Renata Moraes', 'Dra. Inês Brandão', '54321-SP', 2, 1200, '11/01/26', '11/30/26')");
        const QString text = render("IndicacoesMedicas");
        expect(text, {"Indicações Médicas por Representante", "Representante: Renata Moraes", "Dr. Sérgio Galvão",
                      "Total de Renata Moraes: 2 médico(s) 6 2.020,40", "Total geral: 2 médico(s) 6 2.020,40"});
    }

    void convenioStatements()
    {
        // The three strings fill %2, %3 and %4 in one arg call. The numbers then fill %5 to %8 and
        // the title fills %9.
        const auto row = [this](int code, const QString &convenio, const QString &client, const QString &order,
                                double qde, double unit, double total, double charged, const QString &title) {
            exec(QString("INSERT INTO RP_FECONV (CODIGO, USUARIO, CONVENIO, CLIENTE, TELEFONE, PEDIDO, DATA, FORMULA, "
                         "QDE, PRUNIT, PRTOTAL, DATAINICIAL, DATAFINAL, TOTVALOR, OBSERVACAO) VALUES (%1, 'GERENTE', "
                         "'%2', '%3', '(11) 5555-0000', '%4', '11/10/26', 'Cápsulas de cafeína', %5, %6, %7, "
                         "'11/01/26', '11/30/26', %8, '%9')")
                     .arg(code).arg(convenio, client, order).arg(qde).arg(unit).arg(total).arg(charged).arg(title));
        };
        // Ana Lima's quantities are 2 + 1 = 3 and her totals 30 + 20 = 50,00. Adding the third row
        // gives 3 formulas, quantity 6 and 80,00 overall.
        row(1, "Banco do Povo", "Ana Lima", "01.5", 2, 15, 30, 0, "Não Quitado / Fórmulas");
        row(2, "Banco do Povo", "Ana Lima", "01.6", 1, 20, 20, 0, "Não Quitado / Fórmulas");
        row(3, "Metalúrgica São José", "Túlio Assunção", "02.9", 3, 10, 30, 0, "Não Quitado / Fórmulas");
        dm->FeConv.open();
        QString text = render("FeConvNaoQuitFormulas");
        expect(text, {"Fechamento de Convênio por Fórmula - Não Quitado / Fórmulas", "Convênio: Banco do Povo",
                      "Ana Lima", "Cápsulas de cafeína", "Total de Ana Lima 3 50,00",
                      "Total do convênio Banco do Povo: 2 fórmula(s) 3 50,00", "Total geral: 3 fórmula(s) 6 80,00"});

        exec("DELETE FROM RP_FECONV");
        // Totals print the sum of PRTOTAL, the difference, and the sum of TOTVALOR. Here PRTOTAL
        // is 110 + 60 = 170,00, TOTVALOR is 100 + 60 = 160,00, and the difference is 10,00.
        row(1, "Banco do Povo", "Ana Lima", "01.5", 0, 10, 110, 100, "Não Quitado");
        row(2, "Banco do Povo", "Paulo Rocha", "01.8", 0, 0, 60, 60, "Não Quitado");
        // The dataset is closed and reopened so it reads the rows inserted after the delete.
        dm->FeConv.close();
        dm->FeConv.open();
        text = render("FechamentoConv");
        expect(text, {"Fechamento de Convênio - Não Quitado", "Convênio: Banco do Povo", "Paulo Rocha",
                      "Total do convênio Banco do Povo: 2 pedido(s) 170,00 10,00 160,00",
                      "Total geral: 2 pedido(s) 170,00 10,00 160,00"});
    }

    // A heading without the street number has no dangling comma; a name too long for its
    // field ends in "…" at a whole letter and the total keeps its figures.
    void headingsAndLongNames()
    {
        // Without a street number, the heading must join street and city with " - " and no comma.
        exec("UPDATE DADOSGER SET NUMERO = NULL");
        dm->DadosGer.close();
        // DADOSGER is reopened so that the heading reads the changed row.
        dm->DadosGer.open();
        const QString convenio = "SERVIDORES MUNICIPAIS DE SÃO JOSÉ DO RIO";
        exec("DELETE FROM RP_FECONV");
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, CONVENIO, CLIENTE, PEDIDO, DATA, PRTOTAL, TOTVALOR, "
             "OBSERVACAO) VALUES (1, 'GERENTE', '" + convenio + "', 'Ana Lima', '01.5', '11/10/26', 110, 100, "
             "'Não Quitado')");
        dm->FeConv.close();
        dm->FeConv.open();
        const QString text = render("FechamentoConv");
        // The street number is restored before any check. A failing check returns at once and
        // would otherwise leave it empty for the later tests.
        exec("UPDATE DADOSGER SET NUMERO = '1020'");
        dm->DadosGer.close();
        dm->DadosGer.open();
        expect(text, {"Rua Sete de Setembro - São Paulo/SP", "Total do convênio SERVIDORES",
                      "…: 1 pedido(s) 110,00"});
        QVERIFY2(!text.contains("Setembro,"), qPrintable(text));
        // The 39-letter name must not appear whole after "Total do convênio "; the line ends in
        // "…" followed by ": 1 pedido(s) 110,00".
        QVERIFY2(!text.contains("Total do convênio " + convenio), qPrintable(text));
    }

    void continuousUse()
    {
        exec("DELETE FROM RP_FECONV");
        // FORMULA holds the next order's date as day/month/year.
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, CONVENIO, CLIENTE, TELEFONE, PEDIDO, DATA, FORMULA, PRTOTAL, "
             "DATAINICIAL, DATAFINAL, OBSERVACAO) VALUES (1, 'GERENTE', '', 'Lívia Peçanha', '(11) 98888-1111', "
             "'01.40', '10/15/26', '15/11/26', 89.9, '11/01/26', '11/30/26', 'Uso Continuo')");
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, CONVENIO, CLIENTE, TELEFONE, PEDIDO, DATA, FORMULA, PRTOTAL, "
             "DATAINICIAL, DATAFINAL, OBSERVACAO) VALUES (2, 'GERENTE', 'Banco do Povo', 'Otávio Simões', "
             "'(11) 97777-2222', '01.41', '10/02/26', '02/11/26', 45, '11/01/26', '11/30/26', 'Uso Continuo')");
        dm->FeConv.close();
        // The ORDER BY turns dd/mm/yy into yymmdd, taking characters 7–8, then 4–5, then 1–2. For
        // example, '15/11/26' becomes '261115' and '02/11/26' becomes '261102', so Otávio's row
        // sorts first.
        dm->FeConv.setCommandText(
            "select CODIGO, USUARIO, CONVENIO, CLIENTE, TELEFONE, PEDIDO, DATA, FORMULA, QDE, PRUNIT, PRTOTAL, "
            "DATAINICIAL, DATAFINAL, TOTQDE, TOTVALOR, OBSERVACAO from RP_FECONV order by SUBSTRING(FORMULA FROM 7 FOR "
            "2)||SUBSTRING(FORMULA FROM 4 FOR 2)||SUBSTRING(FORMULA FROM 1 FOR 2)");
        dm->FeConv.open();
        // The total is 89.90 + 45 = 134,90 over the two rows.
        QString text = render("UsoContinuo");
        expect(text, {"Fórmulas de Uso Contínuo - Próximos Pedidos", "Lívia Peçanha", "(11) 98888-1111",
                      "Total: 2 fórmula(s) de uso contínuo 134,90"});
        QVERIFY(text.indexOf("Otávio Simões") < text.indexOf("Lívia Peçanha")); // next-order date first
        text = render("UsoContinuo2");
        expect(text, {"Uso Contínuo - Lista de Contatos", "Otávio Simões", "Banco do Povo",
                      "Total: 2 cliente(s) a contatar"});
    }

    void abcCurve()
    {
        // These rows go to the sqlcon2 connection, after PrepareWorkingCopyDatabase, not to the
        // fixture database that exec writes to.
        PrepareWorkingCopyDatabase(dm->sqlcon2);
        dm->sqlcon2.execute("INSERT INTO COMPONEN (CODIGO, COMPONENTE, UNID, CST, QDEESTOQUE, LUCROST, GRUPOF) VALUES "
                            "('MP0001', 'Ácido Ascórbico', 'g', 1500, 9000, 60, 'A')");
        dm->sqlcon2.execute("INSERT INTO COMPONEN (CODIGO, COMPONENTE, UNID, CST, QDEESTOQUE, LUCROST, GRUPOF) VALUES "
                            "('MP0002', 'Melatonina', 'mg', 200, 4500, 90, 'B')");
        dm->sqlcon2.execute("INSERT INTO COMPONEN (CODIGO, COMPONENTE, UNID, CST, QDEESTOQUE, LUCROST, GRUPOF) VALUES "
                            "('MP0003', 'Cafeína Anidra', 'g', 10, 1500, 100, 'C')");
        // CST 1500 prints with three decimals as "1.500,000", and QDEESTOQUE 9000 with two as
        // "9.000,00". The stock values add up to 9000 + 4500 + 1500 = 15.000,00.
        const QString text = render("CurvABC");
        expect(text, {"Curva ABC de Matérias-Primas", "Grupo A", "Ácido Ascórbico", "1.500,000", "9.000,00",
                      "Grupo B: 1 matéria(s)-prima(s) 4.500,00", "Total: 3 matéria(s)-prima(s) 15.000,00"});
        QVERIFY(text.indexOf("Grupo A") < text.indexOf("Grupo C"));
    }

    void purchaseSuggestion()
    {
        exec("INSERT INTO SUGEST_COMPRA (CODIGOCOMP, COMPONENTE, ESTOQUE_ATUAL, CONSUMO_ULTIMOS_X_DIAS, "
             "CONSUMO_DE_UM_DIA, CONSUMO_PREVISTO, SUGESTAO_COMPRA, UN, DILUICAO, ULTIMOPRECOCOMPRA) VALUES ('MP0007', "
             "'Melatonina', 12.5, 90, 1.5, 45, 32.5, 'g', '1:10', '3,20 / g')");
        // SUGESTAO_COMPRA 32.5 prints as "32,500". ULTIMOPRECOCOMPRA is text and prints exactly as
        // stored.
        const QString text = render("Sugestao");
        expect(text, {"Sugestão de Compra de Matérias-Primas", "MP0007", "Melatonina", "32,500", "3,20 / g",
                      "Total: 1 componente(s)"});
    }

    void cashByPaymentMethod()
    {
        exec("INSERT INTO MCAIXAPORFPAGTO (ENTRADASAIDA, FORMAPAGTO, VALOR, DATAINICIAL, DATAFINAL) "
             "VALUES ('Entrada', 'Dinheiro', 1234.56, '11/01/26', '11/30/26')");
        exec("INSERT INTO MCAIXAPORFPAGTO (ENTRADASAIDA, FORMAPAGTO, VALOR, DATAINICIAL, DATAFINAL) "
             "VALUES ('Entrada', 'Cartão de Crédito', 98765.4, '11/01/26', '11/30/26')");
        // The two amounts add up to 1234.56 + 98765.40 = 99.999,96, with a dot for thousands and a
        // comma for decimals.
        const QString text = render("MovCaixaFP");
        expect(text, {"Movimento de Caixa por Forma de Pagamento", "Período: 01/11/26 a 30/11/26",
                      "Cartão de Crédito 98.765,40", "Total do período (2 forma(s) de pagamento) 99.999,96"});
    }

    void commissions()
    {
        exec("INSERT INTO RELCOMISSAO (ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, "
             "PERCENTCOMIS, COMISSAO) VALUES ('Fernanda', '11/03/26', 'Helena Rocha', '01.3-1', 120, 40, 80, 5, 4)");
        exec("INSERT INTO RELCOMISSAO (ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, "
             "PERCENTCOMIS, COMISSAO) VALUES ('Fernanda', '11/04/26', 'Rafael Gomes', '01.4-1', 60, 20, 40, 5, 2)");
        exec("INSERT INTO RELCOMISSAO (ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, "
             "PERCENTCOMIS, COMISSAO) VALUES ('BRUNO', '11/05/26', 'Sônia Lima', '02.9-2', 100, 50, 50, 5, 2.5)");
        // The attendants' totals are those stored in TABVEND: BRUNO has no row there, and
        // CARLA, who has no formula in the report, is not added in.
        exec("INSERT INTO TABVEND VALUES (1, 'FERNANDA', 6, '11/01/26', '11/30/26')");
        // CARLA's 99 must not appear anywhere, which the check at the end confirms.
        exec("INSERT INTO TABVEND VALUES (2, 'CARLA', 99, '10/01/26', '10/31/26')");
        const QString text = render("RelComissao");
        // BRUNO's group prints before Fernanda's. His line ends with his formula count, with no
        // figure, and Fernanda's heading follows it directly.
        expect(text, {"Comissões com Base na Margem de Contribuição", "Período: 01/11/26 a 30/11/26",
                      "Atendente: Fernanda", "Helena Rocha", "120,00", "Comissão de Fernanda: 2 fórmula(s) 6,00",
                      "Comissão de BRUNO: 1 fórmula(s) Atendente: Fernanda",
                      "Total das comissões: 2 atendente(s), 3 fórmula(s) 6,00"});
        QVERIFY(!text.contains("99,00"));
    }

    void inactiveClients()
    {
        // Only the client marked 'I' is listed. The other client has NULL in that column.
        exec("INSERT INTO CLIENTES VALUES ('01', 15, 'Joaquim D''Ávila', '(11) 3333-4444', 'I')");
        exec("INSERT INTO CLIENTES VALUES ('01', 16, 'Ativa da Silva', '(11) 3333-5555', NULL)");
        const QString text = render("ClientesInativos");
        expect(text, {"Clientes que Pararam de Fazer Pedidos", "Clientes ativos entre 01/11/26 e 30/11/26",
                      "Joaquim D'Ávila", "(11) 3333-4444", "Total: 1 cliente(s) inativo(s)"});
        QVERIFY(!text.contains("Ativa da Silva"));
    }

    // The figures a build of the average ticket computed, with their chart.
    void averageTicket()
    {
        // openWithRows fills both datasets in memory, so no SQL is involved. Both attendants have
        // a ticket of 290, so the average is also 290,00.
        dm->TicketGeral.openWithRows({"DATAINICIAL", "DATAFINAL", "FATURAMENTO", "TAXAS", "LIQUIDO", "PEDIDOS",
                                      "TICKETPEDIDO", "FORMULAS", "TICKETFORMULA"},
                                     {{QDate(2026, 11, 1), QDate(2026, 11, 30), 1200.0, 40.0, 1160.0, 4, 290.0, 5, 232.0}});
        dm->TicketAtend.openWithRows({"ATENDENTE", "FATURAMENTO", "TAXAS", "LIQUIDO", "PEDIDOS", "TICKET"},
                                     {{"Fernanda", 900.0, 30.0, 870.0, 3, 290.0}, {"(sem atendente)", 300.0, 10.0, 290.0, 1, 290.0}});
        const QString text = render("TicketMedio");
        expect(text, {"Ticket Médio", "Período: 01/11/26 a 30/11/26", "Faturamento líquido 1.160,00",
                      "Ticket médio por pedido 290,00", "Fernanda 900,00 30,00 870,00 3 290,00",
                      "290,00 · 1 pedido *", "Média: 290,00"});
    }

    void everyReportOfTheProjectIsHere()
    {
        // The count of reports in the project file. It must change whenever a report is added or
        // removed.
        QCOMPARE(rm->project().reportNames().size(), 14);
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output is included at the end.
QTEST_MAIN(TestReportsPdf)
#include "test_reports_pdf.moc"
