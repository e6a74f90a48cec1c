// Bad input on the real window and in the configuration file: every date and hour edit of
// every report panel, the month and year of the history, the typed choice of a period panel,
// and ZEPHIRON.INI with garbage. Each refusal shows its message, keeps its panel and leaves
// the stored period and every staging table as they were.
#include "app/settings.h"
#include "output/showreports.h"
#include "platform/cp1252.h"
#include "reports/abccurve.h"
#include "reports/commissions.h"
#include "reports/settlementhistory.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/users.h"
#include "tests/support/window.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

struct Edit {
    const char *name;
    const char *valid; // what the edit holds while another one is under test
    bool hour = false;
};

// The report buttons, the edits of the panel each opens, its "Montar Relatório" and the panel.
struct PanelCase {
    QStringList openers;
    QList<Edit> edits;
    QString build;
    QString panel;
    QString tab = QStringLiteral("Pedidos");
};

const QList<PanelCase> &Panels()
{
    static const QList<PanelCase> panels = {
        {{"BitBtn6", "btn1", "btn5", "btn3", "btn2", "btn7", "btn6", "btn4", "BitBtn3", "BitBtn7", "BitBtn9", "btn8",
          "btn9"},
         {{"MaskEdit1", "01/11/26"}, {"MaskEdit2", "30/11/26"}},
         "BitBtn4",
         "PainelPeriodo"},
        {{"BitBtn2", "BitBtn34", "BitBtn12", "BitBtn19", "BitBtn26", "BitBtn25", "BitBtn27"},
         {{"MaskEdit3", "01/11/26"}, {"MaskEdit4", "30/11/26"}},
         "BitBtn13",
         "PainelPeriodo3"},
        {{"BitBtn1"},
         {{"MaskEditDataI", "20/11/26"}, {"MaskEditHoraI", "08:00", true}, {"MaskEditHoraF", "18:45", true}},
         "BotMontaRED",
         "PainelRED"},
        {{"BitBtn20"},
         {{"MaskEdit6", "30/12/26"}, {"MaskEdit5", "01/01/26"}, {"MaskEdit8", "30/11/26"}},
         "BitBtn21",
         "Painel_Sugestao_de_Compra"},
        {{"BitBtn29"}, {{"MaskEdit7", "01/01/26"}, {"MaskEdit9", "30/06/26"}}, "BitBtn30", "PainelPeriodoClientes",
         "Clientes"},
    };
    return panels;
}

// The typed text, and the text the edit then shows.
const QList<std::pair<QString, QString>> BadDates = {{"", "  /  /  "}, {"31/02/24", "31/02/24"},
                                                     {"99/99/99", "99/99/99"}};
const QList<std::pair<QString, QString>> BadHours = {{"", "  :  "}, {"25:00", "25:00"}};

const QString OutsideWindowsMessage = "O nome escolhido só pode ter caracteres do alfabeto latino.";

const QStringList StagingTables = {"RP_LISTPED", "LISTENTR",       "RP_FECONV",  "INDICACOES",
                                   "REPRESENTANTES", "SUGEST_COMPRA", "MCAIXAPORFPAGTO", "RELCOMISSAO"};

bool IsNoDataMessage(const QString &message)
{
    static const QRegularExpression pattern("^\\(\\d\\) Dados não encontrados para gerar o relatório\\.$");
    return pattern.match(message).hasMatch();
}

QByteArray IniLine(const QString &label, const QString &value)
{
    return ToWindows1252(label + u' ' + value + "\r\n");
}

// A message as a scripted run prints it: CR and LF written as \\r and \\n.
QString EscapeForScript(QString text)
{
    return text.replace('\r', "\\r").replace('\n', "\\n");
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> window;
    Form1 *form = nullptr;

    template <typename T> T *ctl(const QString &name) { return form->control<T>(name); }
    Database &db() { return window->database->db(); }
    QStringList &messages() { return window->messages->messages; }

    // One key per character, carrying the character (QTest's own key clicks know ASCII only).
    static void press(QWidget *widget, const QString &text)
    {
        for (QChar c : text) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &down);
            QApplication::sendEvent(widget, &up);
        }
    }
    // Types as a user does: the edit emptied, then key by key through its mask.
    void type(const QString &name, const QString &text)
    {
        auto *edit = ctl<QLineEdit>(name);
        QVERIFY2(edit, qPrintable(name));
        edit->setFocus();
        edit->clear();
        edit->setCursorPosition(0);
        press(edit, text);
    }
    void typeChoice(const QString &text)
    {
        QLineEdit *edit = ctl<QComboBox>("ComboBox1")->lineEdit();
        edit->clear();
        press(edit, text);
    }
    void click(const QString &name)
    {
        auto *button = ctl<QPushButton>(name);
        QVERIFY2(button && button->isEnabled(), qPrintable(name));
        button->click();
    }
    void showTab(const QString &tab)
    {
        ctl<QTabWidget>("PageControl1")->setCurrentWidget(ctl<QWidget>(tab));
    }

    // The user's stored period and description, and the rows of every staging table and the
    // clients' marks: what a refused command must leave as it was.
    QString storedState()
    {
        QStringList state;
        for (const Row &row : db().query("select DATAINICIAL, DATAFINAL, HORAINICIAL, HORAFINAL, DESCRICAO from "
                                         "PARAMESP where USUARIO = 'GERENTE'"))
            state << row.text("DATAINICIAL") + u'|' + row.text("DATAFINAL") + u'|' + row.text("HORAINICIAL") + u'|'
                         + row.text("HORAFINAL") + u'|' + row.text("DESCRICAO");
        for (const QString &table : StagingTables)
            state << table + u'=' + db().query("select count(*) N from " + table)[0].text("N");
        state << "marks=" + db().query("select count(*) N from CLIENTES where STATUS = 'I'")[0].text("N");
        return state.join(u'\n');
    }
    QString storedDescription()
    {
        return db().query("select DESCRICAO from PARAMESP where USUARIO = 'GERENTE'")[0].text("DESCRICAO");
    }

private Q_SLOTS:
    void initTestCase()
    {
        window = std::make_unique<WindowFixture>();
        QVERIFY(window->ready());
        form = window->form.get();
        AddPharmacy(db());
        db().execute("UPDATE PARAMESP SET DATAINICIAL = '10/01/26', DATAFINAL = '10/31/26', HORAINICIAL = '09:00', "
                     "HORAFINAL = '10:00', DESCRICAO = 'ANTES' WHERE USUARIO = 'GERENTE'");
        // One row in each staging table and one marked client: a build that ran would have
        // emptied them.
        db().execute("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, OBSERVACAO) VALUES (1, 'GERENTE', 'Data Pedido')");
        db().execute("INSERT INTO LISTENTR (CODLISTENTR, USUARIO) VALUES (1, 'GERENTE')");
        db().execute("INSERT INTO RP_FECONV (CODIGO, USUARIO) VALUES (1, 'GERENTE')");
        db().execute("INSERT INTO INDICACOES (REPRESENTANTE) VALUES ('ANTES')");
        db().execute("INSERT INTO REPRESENTANTES (ID, REPRESENTANTE) VALUES (1, 'ANTES')");
        db().execute("INSERT INTO SUGEST_COMPRA (CODIGOCOMP) VALUES ('ANTES')");
        db().execute("INSERT INTO MCAIXAPORFPAGTO (FORMAPAGTO) VALUES ('ANTES')");
        db().execute("INSERT INTO RELCOMISSAO (ATENDENTE) VALUES ('ANTES')");
        db().execute("INSERT INTO CLIENTES (ESTACAO, CODIGO, NOME, STATUS) VALUES ('01', 1, 'ANTES', 'I')");
        type("EditNome", "gerente");
        type("EditSenhaU", "1234");
        click("BotOkSenha");
        QVERIFY(form->signedIn());
        QCOMPARE(messages(), QStringList());
    }
    void cleanupTestCase() { window.reset(); }

    void init() { messages().clear(); }
    // Each case starts from the window at rest: panels put away as the user would.
    void cleanup()
    {
        for (const char *cancel : {"BitBtn5", "BitBtn14", "BotCancRED", "BitBtn22", "BitBtn31", "BitBtn16"})
            if (ctl<QPushButton>(cancel)->isVisible())
                ctl<QPushButton>(cancel)->click();
        showTab("Pedidos");
    }

    void badPeriodIsRefused_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QStringList>("typing"); // edit, text, edit, text...
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("message");
        for (const PanelCase &panel : Panels())
            for (const QString &opener : panel.openers)
                for (const Edit &bad : panel.edits)
                    for (const auto &[typed, shown] : bad.hour ? BadHours : BadDates) {
                        QStringList typing;
                        for (const Edit &edit : panel.edits)
                            typing << edit.name << (edit.name == bad.name ? typed : QString(edit.valid));
                        const QString message = bad.hour ? "'" + shown + "' não é um horário válido."
                                                         : "'" + shown + "' não é uma data válida.";
                        QTest::addRow("%s %s %s", qPrintable(opener), bad.name, qPrintable(shown))
                            << panel.tab << opener << typing << panel.build << panel.panel << message;
                    }
        // The month and the year of the settlement history.
        const QList<std::pair<QString, QString>> months = {{"ab", "26"}, {"1.5", "26"}, {"  ", "26"},
                                                           {"11", "2x"}, {"11", ""},    {"", ""}, {"99999999999", "26"}};
        for (const auto &[month, year] : months)
            QTest::addRow("BitBtn15 month '%s' year '%s'", qPrintable(month), qPrintable(year))
                << "Pedidos" << "BitBtn15" << QStringList{"EditMes", month, "EditAno", year} << "BitBtn17"
                << "PainelSelecioneMes" << MonthErrorMessage;
    }
    void badPeriodIsRefused()
    {
        QFETCH(QString, tab);
        QFETCH(QString, opener);
        QFETCH(QStringList, typing);
        QFETCH(QString, build);
        QFETCH(QString, panel);
        QFETCH(QString, message);
        const QString before = storedState();
        showTab(tab);
        click(opener);
        for (int i = 0; i < typing.size(); i += 2)
            type(typing[i], typing[i + 1]);
        click(build);
        QCOMPARE(messages(), QStringList{message});
        QVERIFY(ctl<QWidget>(panel)->isVisible());
        QVERIFY(!form->building());
        QCOMPARE(storedState(), before);
    }

    // The choice typed into a period panel's list goes into the stored description and into
    // the statements: an apostrophe and a long name are taken, a character the database's
    // character set cannot hold is refused before anything is stored.
    void typedChoice_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored"); // the description the row then holds
        QTest::newRow("attendant with an apostrophe") << "BitBtn6" << "D'ÁVILA" << true << "D'ÁVILA";
        QTest::newRow("convênio with an apostrophe") << "BitBtn7" << "Colégio D'Ávila" << true << "Colégio D'Ávila";
        QTest::newRow("convênio by formula, apostrophes") << "btn8" << "''''" << true << "''''";
        QTest::newRow("euro sign is Windows text") << "btn6" << "€ Ltda" << true << "€ Ltda";
        QTest::newRow("200 characters, cut to the column") << "BitBtn9" << QString(200, u'Q') << true
                                                           << QString(80, u'Q');
        QTest::newRow("greek letter") << "BitBtn6" << "Ωmega" << false << "ANTES";
        QTest::newRow("emoji") << "BitBtn7" << "Café ☕" << false << "ANTES";
        QTest::newRow("latin letter outside Windows") << "btn9" << "Łódź" << false << "ANTES";
    }
    void typedChoice()
    {
        QFETCH(QString, opener);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        db().execute("UPDATE PARAMESP SET DESCRICAO = 'ANTES' WHERE USUARIO = 'GERENTE'");
        const QString before = storedState();
        click(opener);
        type("MaskEdit1", "01/11/26");
        type("MaskEdit2", "30/11/26");
        typeChoice(typed);
        click("BitBtn4");
        QCOMPARE(storedDescription(), stored);
        if (accepted) {
            // No data in this database: the report says so, and nothing else is said.
            QCOMPARE(messages().size(), 1);
            QVERIFY2(IsNoDataMessage(messages().first()), qPrintable(messages().first()));
        } else {
            QCOMPARE(messages(), QStringList{OutsideWindowsMessage});
            QVERIFY(ctl<QWidget>("PainelPeriodo")->isVisible());
            QCOMPARE(storedState(), before);
        }
    }

    // A file with garbage, a huge line, bytes that are not text or settings that are no
    // numbers: the program starts or says why not, and nothing it then sends is broken.
    void configurationFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");    // the error that stops the start; empty: it starts
        QTest::addColumn<QString>("multiplier"); // the multiplier as the ABC curve's statement takes it
        QTest::addColumn<double>("percentage");  // the commission percentage
        const QByteArray good = IniLine(AbcMultiplierLabel, "30") + IniLine(CommissionPctLabel, "7,5");
        QTest::newRow("good") << good << QString() << "30" << 7.5;
        QTest::newRow("garbage lines around")
            << "\x01\x02garbage\r\n=====\r\n[secao]\r\n" + good + "x=y\r\n\r\n;;;\r\n" << QString() << "30" << 7.5;
        QTest::newRow("a 1 MB line") << QByteArray(1 << 20, 'x') + "\r\n" + good << QString() << "30" << 7.5;
        QTest::newRow("a 1 MB value") << IniLine(AbcMultiplierLabel, QString(1 << 20, u'9'))
                                      << QString() << "999999" << 5.0;
        QTest::newRow("label with a 1 MB tail")
            << IniLine(CommissionPctLabel, "12" + QString(1 << 20, u'z')) << QString() << "50" << 5.0;
        QTest::newRow("Windows bytes that are not UTF-8")
            << QByteArray("\xc9\xe7\xe3\xff\r\n") + good << QString() << "30" << 7.5;
        QTest::newRow("bytes that are not text") << QByteArray("\x00\x01\x02\xff", 4) + good
                                                 << "O arquivo não é de texto." << QString() << 0.0;
        QTest::newRow("multiplier not a number")
            << IniLine(AbcMultiplierLabel, "5O") + IniLine(CommissionPctLabel, "abc") << QString() << "" << 5.0;
        QTest::newRow("multiplier that is a statement")
            << IniLine(AbcMultiplierLabel, "1 or 1=1") + IniLine(CommissionPctLabel, "5%") << QString() << "" << 5.0;
        QTest::newRow("negative and blank")
            << IniLine(AbcMultiplierLabel, "-3") + IniLine(CommissionPctLabel, "   ") << QString() << "" << 5.0;
    }
    void configurationFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QFETCH(QString, multiplier);
        QFETCH(double, percentage);
        QTemporaryDir dir;
        QFile file(dir.path() + "/ZEPHIRON.INI");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        Settings settings;
        try {
            QVERIFY(ReadIniSettings(settings, dir.path() + '/'));
            QVERIFY2(refusal.isEmpty(), "the file was read");
        } catch (const ConfigurationError &error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(!refusal.isEmpty(), qPrintable(message));
            QCOMPARE(message, "Não foi possível ler o arquivo " + file.fileName() + '\r' + refusal);
            return;
        }
        QVERIFY(settings.AbcMaxMultiplier.size() <= 6);
        QVERIFY(settings.RealGainCommissionPct.size() <= 10);
        QCOMPARE(AbcMultiplierSql(settings.AbcMaxMultiplier), multiplier);
        QCOMPARE(CommissionPercentage(settings.RealGainCommissionPct), percentage);
    }

    // Files the program needs that are missing or cannot be written: the command that needs
    // one says which and why, the program goes on, and the rows the build stored stay.
    void unusableFiles_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message"); // {dir} is the program's folder; ending in ": " or CR, the
                                              // reason follows
        QTest::addColumn<int>("listed");      // the order-list rows left in the database
        QTest::addColumn<int>("status");      // of the scripted run: 4 a report command failed, 5 a file
        const QString build = "click BitBtn6\ntype MaskEdit1 01/11/26\ntype MaskEdit2 30/11/26\nclick BitBtn4\n";
        QTest::newRow("report project missing")
            << "remove zephiron/rpt/korvinet.rav" << build
            << "Não foi possível abrir o projeto de relatórios {dir}/zephiron/rpt/korvinet.rav: " << 4 << 4;
        QTest::newRow("PDF into a folder that is a file")
            << "file blocked" << "output pdf {dir}/blocked/lista.pdf\n" + build
            << "Não foi possível gravar o arquivo {dir}/blocked/lista.pdf\r" << 4 << 5;
        QTest::newRow("spreadsheet into a folder that is a file")
            << "file blocked" << "output preview\nspreadsheet {dir}/blocked/lista.xlsx\n" + build +
                                     "click BitBtn6\nclick btn_Excel\n"
            << "Não foi possível gravar o arquivo {dir}/blocked/lista.xlsx\r" << 4 << 5;
        QTest::newRow("suggestion's query file is a folder")
            << "folder zephiron/sql.txt"
            << "click BitBtn20\ntype MaskEdit6 31/12/26\ntype MaskEdit5 01/11/26\ntype MaskEdit8 30/11/26\n"
               "click BitBtn21\n"
            << "Não foi possível gravar o arquivo {dir}/zephiron/sql.txt\r" << 0 << 5;
        QTest::newRow("history file missing")
            << "folder zephiron/log" << "click BitBtn15\ntype EditMes 11\ntype EditAno 26\nclick BitBtn17\n"
            << "Histórico não encontrado.\rArquivo procurado: {dir}/zephiron/log/quitacoes2611.txt" << 0 << 4;
    }
    void unusableFiles()
    {
        QFETCH(QString, setup);
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(int, listed);
        QFETCH(int, status);
        TestDatabase fixture;
        AddPharmacy(fixture.db());
        AddOrders(fixture.db(), 4);
        ScriptedProgram program(fixture);
        const QString dir = program.folder();
        const QString what = setup.section(' ', 0, 0);
        const QString path = dir + '/' + setup.section(' ', 1);
        if (what == "remove")
            QVERIFY(QFile::remove(path));
        else if (what == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (QFile file(path); what == "file")
            QVERIFY(file.open(QIODevice::WriteOnly));
        const ScriptResult result = program.run("clock 2026-12-12 08:00\n" + SignInAsGerente +
                                                QString(script).replace("{dir}", dir));
        QCOMPARE(result.status, status);
        const QStringList messages = result.with("MESSAGE: ");
        QCOMPARE(messages.size(), 1);
        const QString expected = EscapeForScript(QString(message).replace("{dir}", dir));
        QVERIFY2(messages[0].startsWith(expected), qPrintable(messages[0]));
        if (expected.endsWith(": ") || expected.endsWith("\\r"))
            QVERIFY2(messages[0].size() > expected.size(), "the reason is given");
        else
            QCOMPARE(messages[0], expected);
        QCOMPARE(fixture.db().query("select count(*) N from RP_LISTPED")[0].integer("N"), listed);
    }
};

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
