// The continuous-use follow-up over a small fixture: which formulas are listed, the order
// of the call list, and the file handed to the spreadsheet program.
#include "app/settings.h"
#include "data/datamodule.h"
#include "platform/cp1252.h"
#include "reports/continuoususe.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Opens the continuous-use list (BitBtn2), types December 1–31 as the period and confirms with
// BitBtn13. It is used after sign-in by the tests that build the list through the window.
const QString Build = "click BitBtn2\ntype MaskEdit3 01/12/26\ntype MaskEdit4 31/12/26\nclick BitBtn13\n";


// A file that cannot be opened reads as an empty array.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test builds on a fresh fixture with one pharmacy and four orders, whose formulas fall
// inside, outside or on the edges of December.
class TestContinuousUse : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

    void exec(const QString &sql) { fixture->db().execute(sql); }

    // Doubling the single quotes lets names such as "Zélia D'Ávila" reach the SQL. An empty
    // convênio is stored as NULL.
    void order(int number, const QString &client, const QString &phone, const QString &kind, const QString &date,
               const QString &convenio = QString())
    {
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, FONE, DATAPEDIDO, TIPOPEDIDO, CONVENIO, IMPORTADO) "
                     "VALUES ('01', %1, '%2', '%3', '%4', '%5', %6, 'M')")
                 .arg(number)
                 .arg(QString(client).replace("'", "''"), phone, date, kind,
                      convenio.isEmpty() ? "NULL" : "'" + convenio + "'"));
    }

    void formula(int order, int number, const QString &nextOrder, double price)
    {
        // Each formula is named "F" plus its number. An empty next-order date is stored as NULL.
        exec(QString("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA, PRECOFORMULA, DATAPROXPED) "
                     "VALUES ('01', %1, %2, 'F%2', %3, %4)")
                 .arg(order)
                 .arg(number)
                 .arg(price)
                 .arg(nextOrder.isEmpty() ? "NULL" : "'" + nextOrder + "'"));
    }

    QStringList staged()
    {
        QStringList rows;
        // In the continuous-use rows FORMULA holds the next-order date, as in "01.1 20/12/26
        // 80.5". The rows are sorted as text, so the comparison does not depend on CODIGO.
        for (const Row &r : fixture->db().query("select PEDIDO, FORMULA, PRTOTAL from RP_FECONV order by CODIGO"))
            rows << r.text("PEDIDO") + " " + r.text("FORMULA") + " " + r.text("PRTOTAL");
        rows.sort();
        return rows;
    }

    void setExcelPath(ScriptedProgram &program, const QString &path)
    {
        // Must run before program.run, since the line is appended to ZEPHIRON.INI in the program's
        // folder. The line is encoded as Windows-1252 and ends in CRLF.
        QFile ini(program.folder() + "/ZEPHIRON.INI");
        QVERIFY(ini.open(QIODevice::Append));
        ini.write(ToWindows1252(ExcelPathLabel + " " + path + "\r\n"));
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        AddPharmacy(fixture->db());
        // An old order, not settled, whose formula is due in the period.
        order(1, "Zélia D'Ávila", "3333-0001", "Pedido", "06/15/26", "Alfa");
        // Due on 20 December, although the order is from June.
        formula(1, 1, "12/20/26", 80.5);
        formula(1, 2, "", 10); // no next-order date
        order(2, "Ana Souza", "3333-0002", "Pedido", "11/02/26");
        formula(2, 1, "12/03/26", 1234.5);
        formula(2, 2, "01/05/27", 20); // after the period
        order(3, "Bruno Lima", "3333-0003", "Orçam", "11/03/26");
        formula(3, 1, "12/10/26", 30);
        // Due on 31 December, the period's last day, which must still be listed.
        order(4, "Carla Dias", "3333-0004", "Repos", "11/04/26");
        formula(4, 1, "12/31/26", 40);
    }
    void cleanup() { fixture.reset(); }

    void whichFormulasAreListed()
    {
        DataModule dm;
        ConnectTo(dm, *fixture);
        // The direct call passes no dates, so the December period is set in PARAMESP before the
        // build.
        exec("UPDATE PARAMESP SET DATAINICIAL = '12/01/26', DATAFINAL = '12/31/26'");
        ProgressRecorder progress;
        ReportWorkflow workflow;
        workflow.setReportTitle("Uso Continuo");
        BuildContinuousUseList(dm, progress, workflow, {"GERENTE", "N", QString()});
        // Listed: order 1's first formula, order 2's December formula and order 4's formula on the
        // last day. Not listed: the quote, the formula with no date and the January one.
        QCOMPARE(staged(), QStringList({"01.1 20/12/26 80.5", "01.2 03/12/26 1234.5", "01.4 31/12/26 40"}));
        QVERIFY(progress.log.contains("01.1 / Zélia D'Ávila"));
        // The "S" run lists orders 3 and 4 and none of the others. The staged rows are replaced,
        // not added to.
        BuildContinuousUseList(dm, progress, workflow, {"GERENTE", "S", QString()});
        QCOMPARE(staged(), QStringList({"01.3 10/12/26 30", "01.4 31/12/26 40"}));
        progress.log.clear();
        BuildContinuousUseList(dm, progress, workflow, {"GERENTE", "N", "R"});
        QCOMPARE(staged(), QStringList());
        // With "R" nothing is listed, and the log holds only the preparing message, with no
        // order/client line.
        QCOMPARE(progress.log, QStringList{"Preparando relatório. Por favor aguarde..."});
    }

    // The call list in the order of the next-order date, then its file: one line per row
    // by client, with the dates back in dd/mm/yy and the price with the decimal comma.
    void callListAndItsFile()
    {
        // Another user's convênio statement stays in the table and stays out of this file.
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, CLIENTE, FORMULA) VALUES (900, 'MARTA', 'Outra', 'Cápsulas')");
        ScriptedProgram program(*fixture);
        const QString pdf = program.folder() + "/uso.pdf";
        const ScriptResult result =
            program.run("output pdf " + pdf + "\nclock 2026-12-01 09:05\n" + SignInAsGerente + Build + "click BitBtn35\n");
        QCOMPARE(result.status, 0);
        const QString text = PdfText(pdf);
        const qsizetype first = text.indexOf("Ana Souza"), second = text.indexOf("Zélia D'Ávila"),
                        third = text.indexOf("Carla Dias");
        // Next-order dates 3, 20 and 31 December give the order Ana, Zélia, Carla. Checking first
        // > 0 also proves that Ana was found.
        QVERIFY2(first > 0 && first < second && second < third, qPrintable(text));
        QVERIFY(text.contains("Total: 3 fórmula(s)"));

        const QString file = program.folder() + "/zephiron/uso_continuo_01.12.26_09.05.csv";
        // The file must match the golden file byte for byte, so the encoding, separators and line
        // ends all count.
        QCOMPARE(FileBytes(file), FileBytes(KORVINET_SOURCE_DIR "/tests/reports/uso_continuo.csv"));
        QCOMPARE(FileMode(file), 0600); // the clients' names and phones
        const QStringList messages = result.with("MESSAGE: ");
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[0].startsWith("O arquivo do Excel (" + file + ") foi gerado com sucesso! \\r"));
        // No spreadsheet program configured: how to configure it, ending with the file.
        QVERIFY(messages[1].startsWith("Favor contactar o suporte técnico"));
        QVERIFY(messages[1].endsWith("abra o arquivo " + file));
        // With no spreadsheet program set, nothing is started.
        QCOMPARE(result.with("START: "), QStringList());
    }

    // The convênio chosen for an earlier statement does not filter the call list.
    void earlierConvenioChoiceDoesNotFilter()
    {
        // ComboBox1 can only choose Alfa if CONVENIO has it.
        exec("INSERT INTO CONVENIO (CONVENIO) VALUES ('Alfa')");
        ScriptedProgram program(*fixture);
        const QString pdf = program.folder() + "/uso.pdf";
        // A June statement for Alfa is printed first, then the December list. The second printed
        // report goes to uso-2.pdf.
        const ScriptResult result = program.run(
            "output pdf " + pdf + "\n" + SignInAsGerente +
            "click BitBtn7\ntype MaskEdit1 01/06/26\ntype MaskEdit2 30/06/26\nchoose ComboBox1 Alfa\nclick BitBtn4\n" +
            Build);
        QCOMPARE(result.status, 0);
        // Three formulas, as in the unfiltered list: Ana and Carla, who have no convênio, are
        // still there.
        QVERIFY2(PdfText(program.folder() + "/uso-2.pdf").contains("Total: 3 fórmula(s)"),
                 qPrintable(result.lines.join("\n")));
    }

    void configuredProgramGetsTheFile()
    {
        ScriptedProgram program(*fixture);
        setExcelPath(program, "/opt/planilha/bin/planilha");
        // No Build here, so the table is empty when BitBtn35 writes the file.
        const ScriptResult result = program.run("clock 2026-12-01 09:05\n" + SignInAsGerente + "click BitBtn35\n");
        QCOMPARE(result.status, 0);
        const QString file = program.folder() + "/zephiron/uso_continuo_01.12.26_09.05.csv";
        // The START line is the configured path followed by the file.
        QCOMPARE(result.with("START: "), QStringList{"/opt/planilha/bin/planilha " + file});
        // Only the success message remains, without the how-to-configure one.
        QCOMPARE(result.with("MESSAGE: ").size(), 1);
        // An empty table gives the header line alone.
        QCOMPARE(FileBytes(file), QByteArray("\xEF\xBB\xBF") +
                                      QString("CLIENTE;TELEFONE;N_PEDIDO;DATA_PEDIDO;DATA_PROX_PED;CONVÊNIO;"
                                              "PREÇO_FÓRMULA\r\n").toUtf8());
    }

    // The table holds a convênio statement: its FORMULA is a name, not a date.
    void statementRowsGiveNoFile()
    {
        // The row belongs to the signed-in user, so the file would be written from it.
        exec("INSERT INTO RP_FECONV (CODIGO, USUARIO, CLIENTE, FORMULA) VALUES (1, 'GERENTE', 'Ana', 'Cápsulas')");
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("clock 2026-12-01 09:05\n" + SignInAsGerente + "click BitBtn35\n");
        // Status 4 and the message show the export was refused, and no uso_continuo file is left
        // in the folder.
        QCOMPARE(result.status, 4);
        QCOMPARE(result.with("MESSAGE: "),
                 QStringList{"Não foi possível gerar o arquivo: \"Cápsulas\" não é uma data de próximo pedido. "
                             "Monte antes a lista de uso contínuo."});
        QVERIFY(QDir(program.folder() + "/zephiron").entryList({"uso_continuo*"}).isEmpty());
    }
};

QTEST_MAIN(TestContinuousUse)
#include "test_continuoususe.moc"
