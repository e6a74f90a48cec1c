// Names with an apostrophe in every table a statement quotes: the user who signs in, an
// attendant, a convênio, a representative, a doctor, a raw material and clients. Every
// report is built by a scripted run of the program over the demo pharmacy so named: no
// statement fails, and each report and export shows the names intact.
#include "data/database.h"
#include "data/format.h"
#include "reports/abccurve.h"
#include "tests/support/pdf.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tests/support/xlsxread.h"
#include "tools/demo_data.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Stored in upper case, while the script signs in by typing sant'ana in lower case, so the sign-in
// has to find this user whatever the case. The rows later counted in RP_LISTPED and RP_FECONV are
// looked up under this exact value.
const QString User = "SANT'ANA";
// Replaces the demo attendant Carla in both the attendants table and the orders' receiver column,
// so every order she took now carries the apostrophe.
const QString Attendant = "D'ÁVILA";
// Not renamed: initTestCase only asserts that the demo already holds exactly one convênio with
// this name.
const QString Convenio = "Colégio D'Ávila";
const QString Representative = "Solange D'Ávila";
// Given to the doctor with the most November orders, so the referrals report for that month has to
// print it.
const QString Doctor = "Dr. Caio D'Ávila";
// Given to the raw material with the largest summed stock quantity across order components. The
// ABC warning checked later names it.
const QString Material = "Óleo de D'Ávila";
// Given to the client whose next expected order falls earliest in November, which is the period
// the continuous-use report is run over.
const QString Client = "Zélia D'Ávila";
// The demo's clients with an apostrophe in their surname.
const QRegularExpression ClientWithApostrophe("D'Ávila|D'Angelo|Dall'Agnol");

// Builds a SQL string literal from SqlQuote's output. Each name literal in this test goes through
// here, so the apostrophes reach the statements as SqlQuote renders them.
QString Quoted(const QString &text)
{
    return "'" + SqlQuote(text) + "'";
}

// Renames a value wherever the demo keeps it.
void Rename(Database &db, const QStringList &columns, const QString &from, const QString &to)
{
    // Each entry is written as TABLE.COLUMN, and the split yields the table and the column.
    for (const QString &column : columns) {
        const QStringList parts = column.split('.');
        // Both sides go through UPPER, so the match ignores how the demo cased the value, and
        // every matching row in the column is rewritten. For example, renaming Carla in
        // TABVEND.VENDEDOR and PEDIDOS.RECEBIDOPOR keeps her orders pointing at the renamed
        // attendant.
        db.execute("UPDATE " + parts[0] + " SET " + parts[1] + " = " + Quoted(to) + " WHERE UPPER(" + parts[1] +
                   ") = UPPER(" + Quoted(from) + ")");
    }
}

// Reads column V of the first row only, so each caller aliases its single column as V and uses
// count(*) or first 1.
QString First(Database &db, const QString &sql)
{
    return db.query(sql)[0].text("V");
}

} // namespace

// One demo database serves the whole class: initTestCase builds and renames it once, the single
// test drives every report over it, and cleanupTestCase drops it.
class TestApostrophes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

private Q_SLOTS:
    void initTestCase()
    {
        fixture = std::make_unique<TestDatabase>(QString(), false);
        Database &db = fixture->db();
        GenerateDemoDatabase(db, 400);
        // The password here is the one the script types at sign-in.
        AddUser(db, User, "1234");
        AddWorkstation(db, "03", User, DemoStoreCnpj);
        Rename(db, {"TABVEND.VENDEDOR", "PEDIDOS.RECEBIDOPOR"}, "Carla", Attendant);
        // The convênio and the representative come from the demo as they are. Asserting them here
        // keeps the later name checks from passing on data that was never there.
        QCOMPARE(First(db, "select count(*) V from CONVENIO where CONVENIO = " + Quoted(Convenio)), QString("1"));
        QVERIFY(First(db, "select count(*) V from MEDICOS where REPRESENTANTE = " + Quoted(Representative)).toInt() > 0);
        // The SQL dates are month/day/year, while the script types day/month/year into the
        // program; both describe November.
        const QString doctor = First(db, "select first 1 MEDICO V from PEDIDOS where MEDICO is not null and "
                                         "DATAPEDIDO between '11/01/26' and '11/30/26' group by MEDICO order by "
                                         "count(*) desc");
        // The doctor's row and the orders' doctor column are renamed together, so the orders still
        // find their doctor.
        Rename(db, {"MEDICOS.NOME", "PEDIDOS.MEDICO"}, doctor, Doctor);
        // Only components of group MP are considered. The sum over COMPEDID picks the material
        // that outweighs the rest of the ABC curve.
        const QString material = First(db, "select first 1 C.COMPONENTE V from COMPEDID C, COMPONEN M where "
                                           "M.CODIGO = C.CODIGOCOMP and M.GRUPO = 'MP' group by C.COMPONENTE "
                                           "order by sum(C.QDEESTOQUE) desc");
        const QString client = First(db, "select first 1 P.NOME V from PEDIDOS P, PEDIFORM F where F.ESTACAO = "
                                         "P.ESTACAO and F.NPEDIDO = P.NPEDIDO and F.DATAPROXPED between '11/01/26' "
                                         "and '11/30/26' order by F.DATAPROXPED");
        // The material and client queries above read the demo's original names, so these renames
        // must come after both selects.
        Rename(db, {"CLIENTES.NOME", "PEDIDOS.NOME", "ENTREGAR.NOME"}, client, Client);
        Rename(db, {"COMPONEN.COMPONENTE", "COMPEDID.COMPONENTE", "COMPRAS.COMPONENTE"}, material, Material);
    }
    void cleanupTestCase() { fixture.reset(); }

    void everyReportOverApostrophes()
    {
        ScriptedProgram program(*fixture);
        const QString dir = program.folder() + "/";
        // Yields two type commands, one for each field of a period.
        const auto period = [](const QString &first, const QString &second, const QString &from,
                               const QString &to) {
            return "type " + first + " " + from + "\ntype " + second + " " + to + "\n";
        };
        const QString november = period("MaskEdit1", "MaskEdit2", "01/11/26", "30/11/26");
        // A window of about a year, used for the four convênio reports.
        const QString year = period("MaskEdit1", "MaskEdit2", "01/12/25", "11/12/26");
        // The same November period, typed into MaskEdit3 and MaskEdit4 of the report panel instead
        // of MaskEdit1 and MaskEdit2.
        const QString november3 = period("MaskEdit3", "MaskEdit4", "01/11/26", "30/11/26");
        // The fixed clock keeps the typed periods in the past. Each output pdf line names the file
        // the next prints go to, and the four convênio prints share one name; the checks below
        // expect them as convenio.pdf through convenio-4.pdf. The dump commands emit the text
        // views as LINE output.
        const QString script =
            "clock 2026-12-12 08:00\n"
            "type EditNome sant'ana\ntype EditSenhaU 1234\nclick BotOkSenha\n"
            "output pdf " + dir + "route.pdf\nclick BitBtn1\ntype MaskEditDataI 20/11/26\n"
            "type MaskEditHoraI 08:00\ntype MaskEditHoraF 18:45\nclick BotMontaRED\n"
            "spreadsheet " + dir + "route.xlsx\nclick BitBtn1\nclick btn_ExcelPainelRED\n"
            "output pdf " + dir + "attendant.pdf\nclick BitBtn6\n" + november + "choose ComboBox1 " + Attendant +
            "\nclick BitBtn4\n"
            "spreadsheet " + dir + "attendant.xlsx\nclick BitBtn6\nclick btn_Excel\n"
            "output pdf " + dir + "bydate.pdf\nclick BitBtn3\n" + november + "click BitBtn4\n"
            "output pdf " + dir + "convenio.pdf\n"
            "click BitBtn7\n" + year + "choose ComboBox1 " + Convenio + "\nclick BitBtn4\n"
            "click BitBtn9\n" + year + "choose ComboBox1 " + Convenio + "\nclick BitBtn4\n"
            "click btn8\n" + year + "choose ComboBox1 " + Convenio + "\nclick BitBtn4\n"
            "click btn9\n" + year + "choose ComboBox1 " + Convenio + "\nclick BitBtn4\n"
            "spreadsheet " + dir + "convenio.xlsx\nclick btn9\nclick btn_Excel\n"
            "output pdf " + dir + "continuous.pdf\nclick BitBtn2\n" + november3 + "click BitBtn13\nclick BitBtn35\n"
            "output pdf " + dir + "abc.pdf\nclick BitBtn12\n" + november3 + "click BitBtn13\n"
            "output pdf " + dir + "referrals.pdf\nclick BitBtn19\n" + november3 + "click BitBtn13\n"
            "output pdf " + dir + "cash.pdf\nclick BitBtn25\n" + november3 + "click BitBtn13\n"
            "click BitBtn26\n" + november3 + "click BitBtn13\ndump Memo5\nclick BotSairPainelRel\n"
            "output pdf " + dir + "commissions.pdf\nclick BitBtn27\n" + november3 +
            "click BitBtn13\ndump Memo5\nclick Bot_Imprimir\nclick BotSairPainelRel\n"
            "output pdf " + dir + "suggestion.pdf\nclick BitBtn20\ntype MaskEdit6 31/12/26\n"
            "type MaskEdit5 01/11/26\ntype MaskEdit8 30/11/26\nclick BitBtn21\ndump Memo3\nclick BotSairPainelRel\n"
            "click BitBtn24\n"
            "output pdf " + dir + "clients.pdf\ntab Clientes\nclick BitBtn29\ntype MaskEdit7 01/01/26\n"
            "type MaskEdit9 30/06/26\nclick BitBtn30\ndump Memo6\nclick BitBtn33\nclick BitBtn32\n";
        const ScriptResult result = program.run(script);
        // Zero means the run ended without a failed statement.
        QCOMPARE(result.status, 0);
        // The two files for the spreadsheet program say where they are, twice each; the one
        // other message: the most consumed material outweighs the rest of the curve, and the
        // warning names it.
        QStringList messages = result.with("MESSAGE: ");
        // removeIf returns how many messages it dropped.
        const qsizetype handedOff = messages.removeIf([](const QString &message) {
            return message.startsWith("O arquivo do Excel (") || message.startsWith("Favor contactar o suporte");
        });
        QCOMPARE(handedOff, 4);
        // Carriage returns in the warning are compared as a literal backslash-r, the form they
        // take in the run's MESSAGE lines.
        QCOMPARE(messages, QStringList{QString(AbcMarginWarning(Material)).replace('\r', "\\r")});
        // Checks that no scripted step came back as ignored.
        QCOMPARE(result.with("IGNORED: "), QStringList());

        // Each report, in its PDF or its text view, with the name it must show.
        const QList<std::pair<QString, QRegularExpression>> shown = {
            {"route.pdf", ClientWithApostrophe},
            {"attendant.pdf", QRegularExpression(QRegularExpression::escape(Attendant))},
            {"bydate.pdf", ClientWithApostrophe},
            {"convenio.pdf", QRegularExpression(QRegularExpression::escape(Convenio))},
            {"convenio-2.pdf", QRegularExpression(QRegularExpression::escape(Convenio))},
            {"convenio-3.pdf", QRegularExpression(QRegularExpression::escape(Convenio))},
            {"convenio-4.pdf", QRegularExpression(QRegularExpression::escape(Convenio))},
            {"continuous.pdf", QRegularExpression(QRegularExpression::escape(Client))},
            {"abc.pdf", QRegularExpression(QRegularExpression::escape(Material))},
            {"referrals.pdf", QRegularExpression(QRegularExpression::escape(Doctor))},
            {"referrals.pdf", QRegularExpression(QRegularExpression::escape(Representative))},
            {"cash.pdf", QRegularExpression("Dinheiro")},
            {"commissions.pdf", QRegularExpression(QRegularExpression::escape(Attendant))},
            {"suggestion.pdf", QRegularExpression(QRegularExpression::escape(Material))},
            {"clients.pdf", ClientWithApostrophe},
        };
        // Each PDF must exist and its extracted words must match. referrals.pdf is listed twice so
        // the doctor and the representative are both checked, and cash.pdf is checked for Dinheiro
        // instead of a name. On failure, the first 2000 characters are shown.
        for (const auto &[file, expected] : shown) {
            QVERIFY2(QFile::exists(dir + file), qPrintable(file));
            const QString text = PdfWords(dir + file);
            QVERIFY2(expected.match(text).hasMatch(), qPrintable(file + ": " + text.left(2000)));
        }
        const QList<std::pair<QString, QRegularExpression>> exported = {
            {"route.xlsx", ClientWithApostrophe},
            {"attendant.xlsx", QRegularExpression(QRegularExpression::escape(Attendant))},
            {"convenio.xlsx", QRegularExpression(QRegularExpression::escape(Convenio))},
        };
        // Cells of each row are joined with ';' and rows with newlines, so one regular expression
        // searches the whole sheet from row 1 to lastRow.
        for (const auto &[file, expected] : exported) {
            const XlsxSheet sheet = ReadXlsx(dir + file);
            QStringList rows;
            for (int row = 1; row <= sheet.lastRow; ++row)
                rows << sheet.rowTexts(row).join(';');
            QVERIFY2(expected.match(rows.join('\n')).hasMatch(), qPrintable(file + ": " + rows.join('\n').left(2000)));
        }
        const QList<std::pair<QString, QString>> csvs = {{"uso_continuo_*.csv", Client},
                                                         {"sugest_compra_*.csv", Material}};
        for (const auto &[pattern, expected] : csvs) {
            // The CSVs go to the zephiron subfolder under a pattern name, and exactly one of each
            // is required.
            const QStringList files = QDir(dir + "zephiron").entryList({pattern}, QDir::Files);
            QCOMPARE(files.size(), 1);
            QFile csv(dir + "zephiron/" + files[0]);
            QVERIFY(csv.open(QIODevice::ReadOnly));
            // Read as UTF-8 so the accented letters in the names compare intact.
            QVERIFY2(QString::fromUtf8(csv.readAll()).contains(expected), qPrintable(files[0]));
        }
        const QString lines = result.with("LINE: ").join('\n');
        for (const QString &name : {Attendant, Material}) // the average ticket, commissions, suggestion
            QVERIFY2(lines.contains(name), qPrintable(name));
        QVERIFY(ClientWithApostrophe.match(lines).hasMatch()); // the inactive clients

        // The user's own rows and the attendant's totals were written under their quoted names.
        Database &db = fixture->db();
        // Both counts find rows only if they were written under the user's exact quoted name.
        QVERIFY(First(db, "select count(*) V from RP_LISTPED where USUARIO = " + Quoted(User)).toInt() > 0);
        QVERIFY(First(db, "select count(*) V from RP_FECONV where USUARIO = " + Quoted(User)).toInt() > 0);
        // The attendant's row must carry the first day of the November period as its starting
        // date.
        QCOMPARE(db.query("select DATAINICIAL from TABVEND where VENDEDOR = " + Quoted(Attendant))[0].date("DATAINICIAL"),
                 QDate(2026, 11, 1));
    }
};

// Creates a QCoreApplication instead of a QApplication, unlike QTEST_MAIN in the average-ticket
// test.
QTEST_GUILESS_MAIN(TestApostrophes)
#include "test_apostrophes.moc"
