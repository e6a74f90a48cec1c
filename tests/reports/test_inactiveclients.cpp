// The inactive clients over a small fixture: who is listed and who is not, the marks left
// in CLIENTES.STATUS, the list of the window (golden text) and the printed report; then the
// whole demo pharmacy as a long candidate list, checked against a statement of its own.
#include "data/connections.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "reports/inactiveclients.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tools/demo_data.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// What the builder shows, as the window would show it.
class ViewRecorder : public InactiveClientsView {
public:
    void SetPrintEnabled(bool enabled) override { printEnabled = enabled; }
    void HideClientsPeriodPanel() override { periodPanelHidden = true; }
    void ShowResultPanel() override
    {
        panelShown = true;
        lines.clear();
    }
    void SetCaptions(const QString &first, const QString &second) override { captions = {first, second}; }
    void ShowGauge(int maximum) override
    {
        gaugeShown = true;
        gaugeMaximum = maximum;
        sinceMessages.start();
    }
    void SetGaugePosition(int position) override { gaugePosition = position; }
    void HideGauge() override
    {
        gaugeShown = false;
        noteGap();
    }
    void AddLine(const QString &line) override
    {
        lines << line;
        printableWhileListing = printableWhileListing || printEnabled;
    }
    void LetMessagesRun() override { noteGap(); }

    bool printEnabled = true;
    bool printableWhileListing = false; // "Imprimir" would print a run's marks half written
    bool periodPanelHidden = false;
    bool panelShown = false;
    QStringList captions;
    bool gaugeShown = false;
    int gaugeMaximum = -1;
    int gaugePosition = 0;
    QStringList lines;
    // The longest stretch of the row loop in which the window's messages could not run.
    qint64 longestWithoutMessages = 0;

private:
    void noteGap()
    {
        if (!sinceMessages.isValid())
            return;
        longestWithoutMessages = std::max(longestWithoutMessages, sinceMessages.restart());
    }
    QElapsedTimer sinceMessages;
};

const QString Forty = "ANDRÉ LUIZ VASCONCELOS DE ALBUQUERQUE FI";
const QString Thirty = "Com. (11) 3456-7890 ramal 2215";

} // namespace

class TestInactiveClients : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    int orders = 0;

    void exec(const QString &sql) { fixture->db().execute(sql); }
    static QString Text(const QString &value) { return value.isNull() ? "NULL" : "'" + SqlQuote(value) + "'"; }

    void client(const QString &station, int code, const QString &name, const QString &status = QString())
    {
        exec(QString("INSERT INTO CLIENTES (ESTACAO, CODIGO, NOME, STATUS) VALUES ('%1', %2, %3, %4)")
                 .arg(station)
                 .arg(code)
                 .arg(Text(name), Text(status)));
    }
    // An order of the client station/code (no station: an order without client key).
    void order(const QString &station, int code, const QString &name, const QString &phone, const QString &date,
               const QString &kind = "Pedido")
    {
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, ESTACAOCLIENTE, CODIGOCLIENTE, NOME, FONE, DATAPEDIDO, "
                     "TIPOPEDIDO) VALUES ('01', %1, %2, %3, %4, %5, '%6', '%7')")
                 .arg(++orders)
                 .arg(Text(station), station.isNull() ? "NULL" : QString::number(code), Text(name), Text(phone),
                      date, kind));
    }
    QStringList marked()
    {
        QStringList keys;
        for (const Row &row : fixture->db().query("select ESTACAO||CODIGO K from CLIENTES where STATUS = 'I' order by 1"))
            keys << row.text("K");
        return keys;
    }

private Q_SLOTS:
    // The period is March 2026 (order dates are mm/dd/yy).
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        orders = 0;
        client("01", 1, "ANA LÚCIA SOUZA");
        order("01", 1, "ANA LÚCIA SOUZA", "(11) 3333-1000", "03/05/26");
        // Only an estimate after the period: still a client who came back.
        client("01", 2, "ANTÔNIO BRANDÃO");
        order("01", 2, "ANTÔNIO BRANDÃO", "(11) 98888-2000", "03/10/26");
        order("01", 2, "ANTÔNIO BRANDÃO", "(11) 98888-2000", "04/02/26", "Orçam");
        // Her last order on the final day, without a phone.
        client("01", 3, "BEATRIZ D'ÁVILA");
        order("01", 3, "BEATRIZ D'ÁVILA", QString(), "03/31/26");
        // An order the day after the period.
        client("01", 4, "BRUNO FALCÃO");
        order("01", 4, "BRUNO FALCÃO", "(11) 97777-1234", "03/02/26");
        order("01", 4, "BRUNO FALCÃO", "(11) 97777-1234", "04/01/26");
        // Two phones in the period: two candidates, listed twice.
        client("02", 5, "CARLA PEÇANHA");
        order("02", 5, "CARLA PEÇANHA", "(11) 3456-0001", "03/03/26");
        order("02", 5, "CARLA PEÇANHA", "(11) 99876-0001", "03/20/26");
        // Only an estimate in the period: no candidate; her mark of an earlier run goes.
        client("01", 6, "DÉBORA GUIMARÃES", "I");
        order("01", 6, "DÉBORA GUIMARÃES", "(11) 3111-2222", "03/12/26", "Orçam");
        // Name and phone as long as their columns.
        client("01", 7, Forty);
        order("01", 7, Forty, Thirty, "03/15/26");
        // An accented initial is not the plain letter.
        client("01", 8, "ÁLVARO MAGALHÃES");
        order("01", 8, "ÁLVARO MAGALHÃES", "(11) 2222-8080", "03/25/26");
        // Before the period only.
        client("01", 9, "AUGUSTO SIMÕES", "I");
        order("01", 9, "AUGUSTO SIMÕES", "(11) 2020-3030", "02/27/26");
        // Orders that never make a candidate: no client key, an empty name, no name.
        order(QString(), 0, "AMANDA (BALCÃO)", "(11) 4004-0000", "03/06/26");
        client("01", 10, "");
        order("01", 10, "", "(11) 5005-0000", "03/06/26");
        order("01", 11, QString(), "(11) 6006-0000", "03/06/26");
        AddUser(fixture->db(), "GERENTE", "1234");
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (1, 'GERENTE')");
    }
    void cleanup() { fixture.reset(); }

    void whoIsListed_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("every name") << ""
                                    << QStringList{"ANA LÚCIA SOUZA", Forty, "BEATRIZ D'ÁVILA", "CARLA PEÇANHA",
                                                   "CARLA PEÇANHA", "ÁLVARO MAGALHÃES"}
                                    << QStringList{"011", "013", "017", "018", "025"};
        QTest::newRow("A") << "A" << QStringList{"ANA LÚCIA SOUZA", Forty} << QStringList{"011", "017"};
        QTest::newRow("B") << "B" << QStringList{"BEATRIZ D'ÁVILA"} << QStringList{"013"};
        QTest::newRow("D") << "D" << QStringList() << QStringList();
    }
    void whoIsListed()
    {
        QFETCH(QString, letter);
        QFETCH(QStringList, names);
        QFETCH(QStringList, marks);
        DataModule dm;
        ConnectTo(dm, *fixture);
        ViewRecorder view;
        const int listed = BuildInactiveClients(dm, view, QDate(2026, 3, 1), QDate(2026, 3, 31), letter);
        QCOMPARE(listed, names.size());
        QCOMPARE(view.lines.size(), names.size() + 3);
        QStringList shown;
        for (const QString &line : view.lines.mid(0, names.size())) {
            QCOMPARE(line.size(), 71);
            shown << line.left(40).remove(QRegularExpression("\\.+$"));
        }
        QCOMPARE(shown, names);
        QCOMPARE(view.lines.mid(names.size()), QStringList({"  ", InactiveClientsCount(names.size()), " FIM "}));
        // Exactly the listed clients carry the mark, whatever the others carried before.
        QCOMPARE(marked(), marks);
        QVERIFY(view.periodPanelHidden && view.panelShown && !view.gaugeShown);
        QVERIFY(!view.printableWhileListing && view.printEnabled);
        QCOMPARE(view.captions, QStringList({"Clientes ativos entre 01/03/26 e 31/03/26",
                                             "que não fizeram mais pedidos após 31/03/26"}));
        QCOMPARE(view.gaugePosition, view.gaugeMaximum);
    }

    // An initial date after the final one finds nobody, and still clears every mark.
    void emptyRun()
    {
        DataModule dm;
        ConnectTo(dm, *fixture);
        ViewRecorder view;
        QCOMPARE(BuildInactiveClients(dm, view, QDate(2026, 3, 31), QDate(2026, 3, 1), QString()), 0);
        QCOMPARE(view.lines, QStringList({"  ", " Total: 0 cliente(s) inativo(s)", " FIM "}));
        QCOMPARE(view.gaugeMaximum, 0);
        QCOMPARE(marked(), QStringList());
        QVERIFY(view.printEnabled);
    }

    // The window: the panel, the list picked from and never typed in, the list of Memo6,
    // the period stored for the report's heading, "Imprimir" and "Voltar".
    void windowListAndPrintedReport()
    {
        const QString pdf = fixture->folder() + "/inativos.pdf";
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run(
            "clock 2026-04-15 10:00\n"
            "type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n"
            "tab Clientes\nclick BitBtn29\n"
            "type MaskEdit7 01/03/26\ntype MaskEdit9 31/03/26\n"
            "key ComboBox2 B\ndump ComboBox2\n"
            "click BitBtn30\n"
            "dump Label22\ndump Label21\ndump BitBtn33\ndump Gauge2\ndump Memo6\n"
            "key Form1 Esc\ndump BotSairPainelRel\ndump Panel5\n"
            "output pdf " + pdf + "\nclick BitBtn33\n"
            "click BitBtn32\ndump Panel5\ndump BotSairPainelRel\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        QCOMPARE(result.with("IGNORED: "), QStringList());
        QStringList dumps = result.with("DUMP ");
        dumps.removeIf([](const QString &dump) { return dump.startsWith("Memo6 "); }); // its lines follow
        QCOMPARE(dumps, QStringList({"ComboBox2 visible=1 enabled=1 text=",
                                     "Label22 visible=1 enabled=1 text=Clientes ativos entre 01/03/26 e 31/03/26",
                                     "Label21 visible=1 enabled=1 text=que não fizeram mais pedidos após 31/03/26",
                                     "BitBtn33 visible=1 enabled=1 text=Imprimir",
                                     "Gauge2 visible=0 enabled=1 text=",
                                     // Esc finds no panel to cancel and "&Sair" hidden: it does nothing.
                                     "BotSairPainelRel visible=0 enabled=1 text=&Sair",
                                     "Panel5 visible=1 enabled=1 text=",
                                     "Panel5 visible=0 enabled=1 text=",
                                     "BotSairPainelRel visible=1 enabled=1 text=&Sair"}));
        // Every listed line is 71 characters wide: the blanks at the ends count.
        QFile golden(KORVINET_SOURCE_DIR "/tests/reports/clientes_inativos.txt");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(result.with("LINE: ").join('\n') + '\n', QString::fromUtf8(golden.readAll()));

        const Row period = fixture->db().query("select DATAINICIAL, DATAFINAL, DESCRICAO from PARAMESP")[0];
        QCOMPARE(period.date("DATAINICIAL"), QDate(2026, 3, 1));
        QCOMPARE(period.date("DATAFINAL"), QDate(2026, 3, 31));
        QCOMPARE(period.text("DESCRICAO"), QString());

        const QString page = PdfWords(pdf);
        QVERIFY2(page.contains("Clientes que Pararam de Fazer Pedidos"), qPrintable(page));
        QVERIFY(page.contains("Clientes ativos entre 01/03/26 e 31/03/26 que não fizeram mais pedidos após 31/03/26"));
        // The list as the screen shows it, in its order, with its count.
        qsizetype at = 0;
        for (const QString name : {"ANA LÚCIA SOUZA", "BEATRIZ D'ÁVILA", "CARLA PEÇANHA (11) 3456-0001",
                                   "CARLA PEÇANHA (11) 99876-0001", "ÁLVARO MAGALHÃES"}) {
            const qsizetype found = page.indexOf(name, at);
            QVERIFY2(found > at, qPrintable(name + " in the wrong place: " + page));
            at = found;
        }
        for (const QString name : {"ANTÔNIO BRANDÃO", "DÉBORA GUIMARÃES", "AUGUSTO SIMÕES"})
            QVERIFY2(!page.contains(name), qPrintable(name));
        QVERIFY(page.contains("Total: 6 cliente(s) inativo(s)"));
    }

    // The whole demo pharmacy, every name: the run ends, lets the window's messages run all
    // along, and lists and marks what a statement of its own finds.
    void wholeDemoPharmacy()
    {
        TestDatabase demo(QString(), false);
        GenerateDemoDatabase(demo.db(), 3000);
        const QDate initial(2025, 12, 1), final(2026, 5, 31);
        const QString expected =
            "select distinct p.ESTACAOCLIENTE, p.CODIGOCLIENTE, p.NOME, p.FONE from PEDIDOS p "
            "where p.DATAPEDIDO between '12/01/25' and '05/31/26' and p.TIPOPEDIDO = 'Pedido' and p.NOME <> '' "
            "and p.ESTACAOCLIENTE is not null and p.CODIGOCLIENTE is not null and not exists (select 1 from PEDIDOS q where q.DATAPEDIDO > '05/31/26' "
            "and q.ESTACAOCLIENTE = p.ESTACAOCLIENTE and q.CODIGOCLIENTE = p.CODIGOCLIENTE)";
        const Rows inactive = demo.db().query(expected);
        QSet<QString> keys;
        for (const Row &row : inactive)
            keys.insert(row.text("ESTACAOCLIENTE") + row.text("CODIGOCLIENTE"));
        const int candidates = demo.db()
                                   .query("select count(*) N from (" + InactiveCandidatesQuery(initial, final, QString())
                                          + ")")[0]
                                   .integer("N");
        // Hundreds of candidates, most of whom did order again.
        QVERIFY2(inactive.size() > 20 && candidates > 500 && candidates > 3 * int(inactive.size()),
                 qPrintable(QString("%1 of %2").arg(inactive.size()).arg(candidates)));

        DataModule dm;
        dm.sqlcon1.configure(MainConnectionParams(demo.databaseString()));
        ViewRecorder view;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(BuildInactiveClients(dm, view, initial, final, QString()), int(inactive.size()));
        qInfo("%d candidates, %d listed in %lld ms", candidates, int(inactive.size()), timer.elapsed());
        QCOMPARE(view.gaugeMaximum, candidates);
        QCOMPARE(view.gaugePosition, candidates);
        const QStringList marks = [&] {
            QStringList found;
            for (const Row &row : demo.db().query("select ESTACAO||CODIGO K from CLIENTES where STATUS = 'I'"))
                found << row.text("K");
            return found;
        }();
        QCOMPARE(QSet<QString>(marks.begin(), marks.end()), keys);
        // A generous bound: one row's statements take milliseconds.
        QVERIFY2(view.longestWithoutMessages < 2000, qPrintable(QString::number(view.longestWithoutMessages)));
    }
};

QTEST_MAIN(TestInactiveClients)
#include "test_inactiveclients.moc"
