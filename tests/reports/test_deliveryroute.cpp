// The home-delivery route: the builder over a small fixture, and one scripted run of the real
// program that builds the route into a PDF.
#include "data/format.h"
#include "reports/deliveryroute.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tools/demo_data.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// The apostrophe and accented letters in the user name exercise quoting wherever the name reaches
// SQL.
const QString User = "JOÃO D'ÁVILA";



// Each script step ends with a newline, so the panel steps can follow a sign-in script directly.
QString RoutePanel(const QString &date, const QString &from, const QString &to)
{
    return "click BitBtn1\ntype MaskEditDataI " + date + "\ntype MaskEditHoraI " + from + "\ntype MaskEditHoraF " + to
           + "\nclick BotMontaRED\n";
}

} // namespace

// Each test slot starts from init's fixture: nine orders on 20 and 21 November over four routes,
// plus two leftover route rows.
class TestDeliveryRoute : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    std::unique_ptr<DataModule> dm;

    // Builds one '?' per column and binds the values by position, so apostrophes need no quoting
    // and an invalid QVariant is bound in place of a value.
    void insert(const QString &table, const QStringList &columns, const QList<QVariant> &values)
    {
        PreparedStatement statement = fixture->db().prepare(
            "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES ("
            + QStringList(columns.size(), "?").join(", ") + ")");
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i, values[i]);
        statement.execute();
    }

    // LABORATORIO "Loja N" comes back as LOCALENTREGA; each order was placed on 18 November and
    // confirmed for the 19th.
    void order(int number, const QString &kind, const QString &client, const QVariant &convenio, double open,
               const QString &method)
    {
        insert("PEDIDOS",
               {"ESTACAO", "NPEDIDO", "NOME", "CONVENIO", "VALORRESTANTE", "TIPOPEDIDO", "FORMAPAGAMENTO",
                "LABORATORIO", "SITENTREGA", "DATAPEDIDO", "DATA_CONF_ENTREGA"},
               {"01", number, client, convenio, open, kind, method, "Loja " + QString::number(number), "D",
                QDate(2026, 11, 18), QDate(2026, 11, 19)});
    }

    // Adds the order's delivery: SEDEX_DOMICILIO 'D' is a home delivery and 'S' is by mail, and
    // the hour is parsed from the hh:mm text.
    void delivery(int number, const QString &kind, const QDate &date, const QString &hour, const QString &route,
                  double fee)
    {
        insert("ENTREGAR", {"ESTACAO", "PEDIDO", "SEDEX_DOMICILIO", "DATA", "HORA", "ROTA", "TAXA"},
               {"01", number, kind, date, ParseShortTime(hour), route, fee});
    }

    // A formula of the order with its components, each given by its CONTROLADA.
    void formula(int number, int formula, const QList<QVariant> &controlled)
    {
        insert("PEDIFORM", {"ESTACAO", "NPEDIDO", "NFORMULA"}, {"01", number, formula});
        for (int c = 0; c < controlled.size(); ++c)
            insert("COMPEDID", {"ESTACAO", "NPEDIDO", "NFORMULA", "COMPONENTE", "CONTROLADA"},
                   {"01", number, formula, QString("Componente %1").arg(c + 1), controlled[c]});
    }

    // The static counter keeps CODPAGPED unique across every call in the run, even after the
    // fixture is replaced; each payment is worth 10.
    void payment(int number, const QVariant &method)
    {
        static int code = 0;
        insert("PAGPEDID", {"ESTACAO", "NPEDIDO", "FORMAPAG", "VALOR", "CODPAGPED"},
               {"01", number, method, 10, ++code});
    }

    // The user's LISTENTR rows in key order, which the expected lists follow.
    Rows listed(const QString &user = User)
    {
        return fixture->db().query("select * from LISTENTR where USUARIO = '" + SqlQuote(user)
                                   + "' order by CODLISTENTR");
    }

    QList<int> listedOrders()
    {
        QList<int> numbers;
        for (const Row &row : listed())
            numbers << row.integer("NPEDIDO");
        return numbers;
    }

    void build(ProgressRecorder &progress, const QString &date, const QString &from, const QString &to,
               const QString &option = "N")
    {
        BuildDeliveryRoute(*dm, progress, DeliveryRouteRequest{User, option, date, from, to});
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        // The GERENTE user, workstation and pharmacy data are what the scripted runs sign in with.
        AddUser(fixture->db(), "GERENTE", "1234");
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        fixture->db().execute("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
        for (const QString &user : {User, QString("GERENTE")})
            insert("PARAMESP", {"CODESPECIFICO", "USUARIO"}, {user == User ? 1 : 2, user});
        // "Zona Sul" has no ROTAS row, so order 2 is expected with an empty rider.
        insert("ROTAS", {"ROTA", "MOTOQUEIRO"}, {"Centro", "Marcos"});
        insert("ROTAS", {"ROTA", "MOTOQUEIRO"}, {"D'Ajuda", "Zé D'Angelo"});
        insert("ROTAS", {"ROTA", "MOTOQUEIRO"}, {"Zona Norte", "Tiago"});
        // "Zona Sul" has no ROTAS row.

        const QDate day(2026, 11, 20);
        // Two controlled components in the first formula, one (in small letters) in the second.
        order(1, "Pedido", "Ana Lima", "", 40.5, "Dinheiro");
        delivery(1, "D", day, "08:00", "Centro", 5);
        // Order 1 is expected to retain 3 prescriptions: S and SIM here, and s in the second
        // formula.
        formula(1, 1, {"S", "N", "SIM"});
        formula(1, 2, {"s", QVariant()});
        // Where a payment row has a method, the listed row shows it instead of the order's own:
        // PIX for order 1, while the NULL and empty methods of orders 2 and 8 leave Cartão de
        // Crédito and Cheque.
        payment(1, "PIX");
        order(2, "Pedido", "Bruno Reis", QVariant(), 70, "Cartão de Crédito");
        delivery(2, "D", day, "12:00", "Zona Sul", 7.5);
        formula(2, 1, {"N", "N"});
        payment(2, QVariant());
        order(3, "Pedido", "Carla Dias", QVariant(), 10, "Dinheiro");
        // Orders 3 and 4 fall one minute outside 08:00–12:00, at 12:01 and 07:59.
        delivery(3, "D", day, "12:01", "Centro", 5);
        order(4, "Pedido", "Davi Souza", QVariant(), 10, "Dinheiro");
        delivery(4, "D", day, "07:59", "Centro", 5);
        order(5, "Pedido", "Elisa Melo", QVariant(), 10, "Dinheiro");
        delivery(5, "S", day, "10:00", "Centro", 25); // by mail
        // A Repos is listed both for orders ("N") and for quotes ("S"); the Orçam below only for
        // "S".
        order(6, "Repos", "Fábio Nunes", "Banco do Povo", 0, "Convênio");
        delivery(6, "D", day, "09:00", "Centro", 0);
        order(7, "Orçam", "Gabriel Paz", QVariant(), 55, "Dinheiro");
        delivery(7, "D", day, "09:30", "Zona Norte", 10);
        order(8, "Pedido", "Joana D'Ávila", "Colégio D'Ávila", 33.3, "Cheque");
        delivery(8, "D", day, "11:00", "D'Ajuda", 12);
        // A NULL and an empty CONTROLADA are not controlled, so order 8 retains nothing.
        formula(8, 1, {QVariant(), ""});
        payment(8, "");
        order(9, "Pedido", "Hugo Lins", QVariant(), 10, "Dinheiro");
        delivery(9, "D", day.addDays(1), "09:00", "Centro", 5);

        // Rows of earlier builds: the user's own, and another workstation's route.
        insert("LISTENTR", {"CODLISTENTR", "USUARIO", "NPEDIDO"}, {40, User, 99});
        insert("LISTENTR", {"CODLISTENTR", "USUARIO", "NPEDIDO"}, {50, "BRUNO", 98});

        dm = std::make_unique<DataModule>();
        ConnectTo(*dm, *fixture);
    }
    void cleanup()
    {
        dm.reset();
        fixture.reset();
    }

    void whichDeliveriesAreListed_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QList<int>>("orders");
        // Sorted by route, then convênio; the hours are included at both ends; mail
        // deliveries and other days are not listed.
        QTest::newRow("orders") << "20/11/26" << "08:00" << "12:00" << "N" << QList<int>{1, 6, 8, 2};
        // Moving both ends in by a minute drops order 1 at 08:00 and order 2 at 12:00.
        QTest::newRow("a minute inside") << "20/11/26" << "08:01" << "11:59" << "N" << QList<int>{6, 8};
        QTest::newRow("quotes") << "20/11/26" << "08:00" << "12:00" << "S" << QList<int>{6, 7};
        // Order 9 is on this day but at 09:00, before the hours given.
        QTest::newRow("no delivery") << "21/11/26" << "10:00" << "12:00" << "N" << QList<int>{};
    }
    void whichDeliveriesAreListed()
    {
        QFETCH(QString, date);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, option);
        QFETCH(QList<int>, orders);
        ProgressRecorder progress;
        build(progress, date, from, to, option);
        QCOMPARE(listedOrders(), orders);
        // The user's earlier route is gone; another workstation's stays.
        QCOMPARE(listed("BRUNO").size(), size_t(1));
        QCOMPARE(progress.begun, 1);
        QVERIFY(!progress.shown);
    }

    void valuesOfTheRows()
    {
        ProgressRecorder progress;
        build(progress, "20/11/26", "08:00", "12:00");
        const Rows rows = listed();
        QCOMPARE(rows.size(), size_t(4));
        struct Expected {
            int order;
            QString client, convenio;
            double open, fee;
            QString hour, route, rider, method, retain;
            int retained;
        };
        const Expected expected[] = {
            {1, "Ana Lima", "", 40.5, 5, "08:00", "Centro", "Marcos", "PIX", "RET", 3},
            {6, "Fábio Nunes", "Banco do Povo", 0, 0, "09:00", "Centro", "Marcos", "Convênio", "", 0},
            {8, "Joana D'Ávila", "Colégio D'Ávila", 33.3, 12, "11:00", "D'Ajuda", "Zé D'Angelo", "Cheque", "", 0},
            {2, "Bruno Reis", "", 70, 7.5, "12:00", "Zona Sul", "", "Cartão de Crédito", "", 0},
        };
        for (int i = 0; i < 4; ++i) {
            const Row &row = rows[i];
            const Expected &e = expected[i];
            const QByteArray where = QByteArray::number(e.order);
            QVERIFY2(row.integer("NPEDIDO") == e.order, where);
            QCOMPARE(row.text("CLIENTE"), e.client);
            QCOMPARE(row.text("CONVENIO"), e.convenio);
            QCOMPARE(row.number("VALOR"), e.open);
            QCOMPARE(row.number("VALOR_PAGAR"), e.fee);
            // The format writes minutes as "nn".
            QCOMPARE(FormatTime("hh:nn", row.time("HORARIO")), e.hour);
            QCOMPARE(row.text("ROTA"), e.route);
            QCOMPARE(row.text("MOTOQUEIRO"), e.rider);
            QCOMPARE(row.text("FORMAPAGAMENTO"), e.method);
            QCOMPARE(row.text("MANTER_RECEITA"), e.retain);
            // Empty, not zero, when nothing is retained.
            QCOMPARE(row.isNull("QDE_RECEITA_RET"), e.retained == 0);
            QCOMPARE(row.integer("QDE_RECEITA_RET"), e.retained);
            QCOMPARE(row.text("ESTACAO"), QString("01"));
            QCOMPARE(row.text("USUARIO"), User);
            QCOMPARE(row.text("LOCALENTREGA"), "Loja " + where);
            QCOMPARE(row.text("SITENTREGA"), QString("D"));
            QCOMPARE(row.date("DATA"), QDate(2026, 11, 20));
            QCOMPARE(row.date("DATAENTREGA"), QDate(2026, 11, 20));
            QCOMPARE(row.date("DATAPEDIDO"), QDate(2026, 11, 18));
            QCOMPARE(row.date("DATA_CONF_ENTREGA"), QDate(2026, 11, 19));
            QCOMPARE(row.time("HORAI"), QTime(8, 0));
            QCOMPARE(row.time("HORAF"), QTime(12, 0));
        }
        // New keys follow the highest key of the table, whoever wrote it.
        QCOMPARE(rows[0].integer("CODLISTENTR"), 51);
        QCOMPARE(rows[3].integer("CODLISTENTR"), 54);
    }

    void logAndProgress()
    {
        ProgressRecorder progress;
        build(progress, "20/11/26", "08:00", "12:00");
        // Each log line holds the running number, the order as station.number, the delivery hour
        // and the client, with a trailing space.
        QCOMPARE(progress.log, QStringList({"1) Pedido: 01.1       Hora entrega: 08:00 Ana Lima ",
                                            "2) Pedido: 01.6       Hora entrega: 09:00 Fábio Nunes ",
                                            "3) Pedido: 01.8       Hora entrega: 11:00 Joana D'Ávila ",
                                            "4) Pedido: 01.2       Hora entrega: 12:00 Bruno Reis "}));
        QCOMPARE(progress.status, QString("Pedido 4 de 4..."));
        QCOMPARE(progress.rowCount, 4);
        QVERIFY(progress.logShown);
    }

    // A date or hour that is not one stops the build before anything is shown or written.
    void invalidTypedValuesWriteNothing_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // "  :  " is how the masked field reads when no hour is typed.
        QTest::newRow("empty hour") << "20/11/26" << "  :  " << "12:00" << "'  :  ' não é um horário válido.";
        QTest::newRow("25 o'clock") << "20/11/26" << "08:00" << "25:00" << "'25:00' não é um horário válido.";
        QTest::newRow("31 February") << "31/02/26" << "08:00" << "12:00" << "'31/02/26' não é uma data válida.";
    }
    void invalidTypedValuesWriteNothing()
    {
        QFETCH(QString, date);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        ProgressRecorder progress;
        try {
            build(progress, date, from, to);
            QFAIL("the build went on");
        } catch (const ConversionError &error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(progress.begun, 0);
        // Only the user's earlier row, order 99, is still there, so a bad value stops the build
        // before the old route is removed.
        QCOMPARE(listedOrders(), QList<int>{99});
    }

    void statementCharacterForCharacter()
    {
        // The date reaches the statement month first, while the window takes it day first; BETWEEN
        // includes both hours.
        QCOMPARE(DeliveryRouteStatement({User, "S", "", "", ""}, "11/20/26", "08:00", "12:00"),
                 QString("SELECT A.NOME, A.CONVENIO, A.VALORRESTANTE, A.ESTACAO, A.NPEDIDO, A.DATA_CONF_ENTREGA, "
                         "A.SITENTREGA, A.FORMAPAGAMENTO, A.LABORATORIO, B.HORA, B.ROTA, B.DATA FROM PEDIDOS A, "
                         "ENTREGAR B WHERE A.ESTACAO=B.ESTACAO AND A.NPEDIDO=B.PEDIDO AND B.DATA = '11/20/26' and "
                         "B.HORA BETWEEN '08:00' and '12:00' and (A.TIPOPEDIDO = 'Orçam' or A.TIPOPEDIDO = 'Repos') "
                         "AND B.SEDEX_DOMICILIO = 'D' order by B.ROTA, A.CONVENIO"));
    }

    // The real window: "Rota", the date and hours, "Montar Relatório", the report as a PDF.
    void routeSheetFromTheWindow()
    {
        dm.reset();
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("output pdf " + program.folder() + "/rota.pdf\n" + SignInAsGerente
                                                + RoutePanel("20/11/26", "08:00", "12:00"));
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        const QString text = PdfWords(program.folder() + "/rota.pdf");
        // Centro holds two deliveries with fees 5 + 0 and open amounts 40,50 + 0; the day holds
        // four with fees 5 + 0 + 12 + 7,5 = 24,50 and open amounts 40,50 + 0 + 33,30 + 70 =
        // 143,80.
        for (const QString wanted :
             {"Data: 20/11/26 Horário: das 08:00 às 12:00", "Taxa de entrega A receber", "Rota: D'Ajuda",
              "Motoqueiro: Zé D'Angelo", "Joana D'Ávila", "RET 3", "Rota Centro: 2 entrega(s) 5,00 40,50",
              "Total do dia: 4 entrega(s) 24,50 143,80"})
            QVERIFY2(text.contains(wanted), qPrintable(wanted + " in:\n" + text));
        // The window keeps the typed date and hours in GERENTE's PARAMESP row.
        const Rows param = fixture->db().query("select * from PARAMESP where USUARIO = 'GERENTE'");
        QCOMPARE(param[0].date("DATAINICIAL"), QDate(2026, 11, 20));
        QCOMPARE(param[0].time("HORAINICIAL"), QTime(8, 0));
        QCOMPARE(param[0].time("HORAFINAL"), QTime(12, 0));
    }

    void emptyHourStopsAtThePanel()
    {
        dm.reset();
        ScriptedProgram program(*fixture);
        const ScriptResult result =
            program.run(SignInAsGerente + RoutePanel("20/11/26", "", "12:00") + "dump PainelRED\ndump PainelTermometro\n");
        // The empty hour ends the run with status 4: the panel stays visible, the progress panel
        // stays hidden, PARAMESP is not written, and LISTENTR still holds only the two rows from
        // init.
        QCOMPARE(result.status, 4);
        QCOMPARE(result.with("MESSAGE: "), QStringList{"'  :  ' não é um horário válido."});
        QVERIFY(result.with("DUMP PainelRED ").first().startsWith("visible=1"));
        QVERIFY(result.with("DUMP PainelTermometro ").first().startsWith("visible=0"));
        const Rows param = fixture->db().query("select * from PARAMESP where USUARIO = 'GERENTE'");
        QVERIFY(param[0].isNull("DATAINICIAL") && param[0].isNull("HORAINICIAL"));
        QCOMPARE(fixture->db().query("select count(*) N from LISTENTR")[0].integer("N"), 2);
    }

    // The demo's route day gives a full sheet: every route with its rider, prescriptions to
    // retain, totals.
    void demoRouteDay()
    {
        dm.reset();
        // Init's fixture is replaced by a new database filled with the demo data.
        fixture = std::make_unique<TestDatabase>(QString(), false);
        GenerateDemoDatabase(fixture->db(), 400);
        ScriptedProgram program(*fixture);
        const ScriptResult result =
            program.run("output pdf " + program.folder() + "/rota.pdf\n" + SignInAsGerente
                        + RoutePanel(FormatDate("dd/mm/yy", DemoRouteDay), "08:00", "18:45"));
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        const QString text = PdfWords(program.folder() + "/rota.pdf");
        for (const QString wanted : {"Farmácia Fórmula Viva", "Rota: Centro Motoqueiro: Marcos",
                                     "Rota: Zona Sul Motoqueiro: Rogério", " RET ", "Total do dia:"})
            QVERIFY2(text.contains(wanted), qPrintable(wanted + " in:\n" + text));
    }
};

// QTEST_GUILESS_MAIN runs the slots without creating a GUI application; the window is only reached
// through the scripted program.
QTEST_GUILESS_MAIN(TestDeliveryRoute)
#include "test_deliveryroute.moc"
