// The order list by attendant written the naive way, to show what the builders' data path
// saves: the same statement and the same RP_LISTPED rows, but for every row a key look-up
// (max + 1), an insert and a commit, all through Database.
//   naive-orderlist --database DBSTRING [--from mm/dd/yy] [--to mm/dd/yy] [--skip K] [--seconds S]
// Like the builder it first takes away the user's rows (GERENTE's). The look-up reads the
// table, so a row costs more the more rows are already there: --skip K writes the list's first
// K rows at once (one prepared insert, one transaction, not timed), and the naive way then
// goes on from row K until the list ends or S seconds (default 5) have gone by. Prints
//   listed N
//   skipped K
//   written N
//   seconds S
// and takes its rows away again.
//
//   naive-orderlist --strict-peer BUTTON [--from mm/dd/yy] [--to mm/dd/yy]
// prints, for the order list of that report button (its title and options from the
// catalogue), the statement the builder lists the orders with ("source ...") and the one
// statement that stages the same RP_LISTPED rows ("insert ..."): the benchmark's strict peer.
#include "data/connections.h"
#include "data/database.h"
#include "data/format.h"
#include "reports/catalogue.h"
#include "reports/orderlists.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const QString User = QStringLiteral("GERENTE");

// The RP_LISTPED row the builder writes for an order of the list.
QList<QVariant> ListRow(int key, const Row &order, const QString &title)
{
    return {key,
            User,
            order.value("ESTACAO"),
            order.value("NPEDIDO"),
            order.value("DATAPEDIDO"),
            order.text("RECEBIDOPOR").toUpper(),
            order.value("NOME"),
            order.value("QDEFORMULAS"),
            order.value("DESCONTO"),
            order.value("PRECOTOTAL"),
            order.value("PRECOFINAL"),
            order.value("SINAL"),
            order.value("VALORRESTANTE"),
            title};
}

// The builder's rows in one statement: the keys follow the highest one there is, in the order
// of the source statement; the columns as the builder maps them (the attendant in capitals,
// the user and the report's title on every row).
QString StagingInOneStatement(const QString &source, const QString &title)
{
    return QStringLiteral(
               "INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, ESTACAO, NPEDIDO, DATAPEDIDO, ATENDENTE, CLIENTE, "
               "QDE_FORMULAS, DESCONTO, PRECO_TOTAL, PRECO_FINAL, SINAL, VALORRESTANTE, OBSERVACAO) "
               "SELECT K.ULTIMA + ROW_NUMBER() OVER (), '%1', L.ESTACAO, L.NPEDIDO, L.DATAPEDIDO, UPPER(L.RECEBIDOPOR), "
               "L.NOME, L.QDEFORMULAS, L.DESCONTO, L.PRECOTOTAL, L.PRECOFINAL, L.SINAL, L.VALORRESTANTE, '%2' "
               "FROM (SELECT COALESCE(MAX(CODLISTPED), 0) ULTIMA FROM RP_LISTPED) K CROSS JOIN (%3) L")
        .arg(SqlQuote(User), SqlQuote(title), source);
}

int PrintStrictPeer(const QString &button, const QString &from, const QString &to)
{
    const CatalogueEntry *entry = FindCatalogueEntry(button);
    if (!entry || !entry->title) {
        std::fprintf(stderr, "%s não é um botão de lista de pedidos\n", button.toUtf8().constData());
        return 2;
    }
    ReportWorkflow workflow;
    workflow.setReportTitle(QString::fromUtf8(entry->title));
    workflow.ExcludeConvenio = entry->options & ReportOption::ExcludeConvenio;
    workflow.ByPaymentDate = entry->options & ReportOption::ByPaymentDate;
    workflow.OnlyUnpaid = entry->options & ReportOption::OnlyUnpaid;
    workflow.OnlyPaid = entry->options & ReportOption::OnlyPaid;
    // The demo's ZEPHIRON.INI does not settle in quotes; no kind chosen lists all orders.
    const QString source =
        OrderListByAttendantStatement(workflow, OrderListRequest{User, QStringLiteral("N"), QString()}, from, to);
    std::printf("source %s\ninsert %s\n", source.toUtf8().constData(),
                StagingInOneStatement(source, workflow.ReportTitle).toUtf8().constData());
    return 0;
}

void Insert(PreparedStatement &insert, const QList<QVariant> &values)
{
    for (int i = 0; i < values.size(); ++i)
        insert.bind(i, values[i]);
    insert.execute();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString database;
    QString from = QStringLiteral("01/01/25");
    QString to = QStringLiteral("12/31/26");
    size_t skip = 0;
    double seconds = 5;
    QString strictPeerButton;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--database")
            database = args[i + 1];
        else if (args[i] == u"--from")
            from = args[i + 1];
        else if (args[i] == u"--to")
            to = args[i + 1];
        else if (args[i] == u"--skip")
            skip = args[i + 1].toULongLong();
        else if (args[i] == u"--seconds")
            seconds = args[i + 1].toDouble();
        else if (args[i] == u"--strict-peer")
            strictPeerButton = args[i + 1];
    }
    if (!strictPeerButton.isEmpty())
        return PrintStrictPeer(strictPeerButton, from, to);
    if (database.isEmpty()) {
        std::fprintf(stderr, "uso: naive-orderlist --database BANCO [--from mm/dd/yy] [--to mm/dd/yy] [--skip K] "
                             "[--seconds S]\n       naive-orderlist --strict-peer BOTÃO [--from mm/dd/yy] [--to mm/dd/yy]\n");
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
        skip = std::min(skip, orders.size());

        PreparedStatement insert = db.prepare(QStringLiteral(
            "INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, ESTACAO, NPEDIDO, DATAPEDIDO, ATENDENTE, CLIENTE, "
            "QDE_FORMULAS, DESCONTO, PRECO_TOTAL, PRECO_FINAL, SINAL, VALORRESTANTE, OBSERVACAO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        db.begin();
        const int firstKey = db.query(QStringLiteral("select max(CODLISTPED) Codigo from RP_LISTPED"))[0].integer("CODIGO");
        for (size_t n = 0; n < skip; ++n)
            Insert(insert, ListRow(firstKey + 1 + int(n), orders[n], workflow.ReportTitle));
        db.commit();

        QElapsedTimer timer;
        timer.start();
        size_t written = 0;
        for (size_t n = skip; n < orders.size() && timer.elapsed() < seconds * 1000; ++n) {
            db.begin();
            const int key = db.query(QStringLiteral("select max(CODLISTPED) Codigo from RP_LISTPED"))[0].integer("CODIGO");
            Insert(insert, ListRow(key + 1, orders[n], workflow.ReportTitle));
            db.commit();
            ++written;
        }
        const double spent = timer.nsecsElapsed() / 1e9;
        db.execute("delete from RP_LISTPED where USUARIO = '" + User + "'");
        std::printf("listed %zu\nskipped %zu\nwritten %zu\nseconds %.3f\n", orders.size(), skip, written, spent);
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
