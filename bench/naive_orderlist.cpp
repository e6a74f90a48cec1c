// The order list by attendant written the naive way, to show what the builders' data path
// saves: the same statement and the same RP_LISTPED rows, but for every row a key look-up
// (max + 1), an insert and a commit, all through Database.
//   naive-orderlist --database DBSTRING [--from mm/dd/yy] [--to mm/dd/yy] [--seconds S]
// Like the builder it first takes away the user's rows (GERENTE's), then writes rows until
// the list ends or S seconds (default 15) have gone by, prints
//   listed N
//   written N
//   seconds S
// and takes its rows away again. Its look-up reads the table, so each row costs more than
// the one before: the rate over the first rows is the most this design ever reaches.
#include "data/connections.h"
#include "data/database.h"
#include "reports/orderlists.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const QString User = QStringLiteral("GERENTE");

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString database;
    QString from = QStringLiteral("01/01/25");
    QString to = QStringLiteral("12/31/26");
    double seconds = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--database")
            database = args[i + 1];
        else if (args[i] == u"--from")
            from = args[i + 1];
        else if (args[i] == u"--to")
            to = args[i + 1];
        else if (args[i] == u"--seconds")
            seconds = args[i + 1].toDouble();
    }
    if (database.isEmpty()) {
        std::fprintf(stderr, "uso: naive-orderlist --database BANCO [--from mm/dd/yy] [--to mm/dd/yy] [--seconds S]\n");
        return 2;
    }

    try {
        Database db(QStringLiteral("naive"));
        db.configure(MainConnectionParams(database));
        db.execute("delete from RP_LISTPED where USUARIO = '" + User + "'");

        ReportWorkflow workflow;
        workflow.setReportTitle(QStringLiteral("Data Pedido"));
        const Rows orders =
            db.query(OrderListByAttendantStatement(workflow, OrderListRequest{User, QString(), QString()}, from, to));

        PreparedStatement insert = db.prepare(QStringLiteral(
            "INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, ESTACAO, NPEDIDO, DATAPEDIDO, ATENDENTE, CLIENTE, "
            "QDE_FORMULAS, DESCONTO, PRECO_TOTAL, PRECO_FINAL, SINAL, VALORRESTANTE, OBSERVACAO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QElapsedTimer timer;
        timer.start();
        size_t written = 0;
        for (const Row &order : orders) {
            if (timer.elapsed() >= seconds * 1000)
                break;
            db.begin();
            const int key = db.query(QStringLiteral("select max(CODLISTPED) Codigo from RP_LISTPED"))[0].integer("CODIGO");
            const QList<QVariant> values = {key + 1, User, order.value("ESTACAO"), order.value("NPEDIDO"),
                                            order.value("DATAPEDIDO"), order.text("RECEBIDOPOR").toUpper(),
                                            order.value("NOME"), order.value("QDEFORMULAS"), order.value("DESCONTO"),
                                            order.value("PRECOTOTAL"), order.value("PRECOFINAL"), order.value("SINAL"),
                                            order.value("VALORRESTANTE"), workflow.ReportTitle};
            for (int i = 0; i < values.size(); ++i)
                insert.bind(i, values[i]);
            insert.execute();
            db.commit();
            ++written;
        }
        const double spent = timer.nsecsElapsed() / 1e9;
        db.execute("delete from RP_LISTPED where USUARIO = '" + User + "'");
        std::printf("listed %zu\nwritten %zu\nseconds %.3f\n", orders.size(), written, spent);
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
