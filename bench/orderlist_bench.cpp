// Times the order list by attendant over a demo database of N orders (default 100,000):
//   bench/orderlist-bench [--orders N]
// Prints the seconds spent creating the database, building the staging rows and laying the
// report out.
#include "data/connections.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "output/rm.h"
#include "reports/orderlists.h"
#include "tools/demo_data.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int orders = 100000;
    const QStringList args = app.arguments();
    // Only --orders is read; the step of one checks every argument as a flag, so its value may
    // stand anywhere after the program name and other words are passed over.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QStringLiteral("--orders"))
            orders = args[i + 1].toInt();

    QTemporaryDir dir;
    // The drive variable names the temporary directory, which goes away with dir at the end of
    // main; it is set before the database string below is mapped.
    qputenv("KORVINET_DRIVE_C", dir.path().toLocal8Bit());
    // QFile::copy does not create directories, so the report folder is made first.
    QDir().mkpath(dir.path() + QStringLiteral("/zephiron/rpt"));
    QFile::copy(QStringLiteral(KORVINET_SOURCE_DIR "/output/Korvinet.rav"),
                dir.path() + QStringLiteral("/zephiron/rpt/korvinet.rav"));
    const QString database = QStringLiteral(":C:\\zephiron\\Dados\\ZEPHIRON.BD");

    QElapsedTimer timer;
    timer.start();
    // The created figure covers the empty database file and the demo rows; the braces close the
    // demo connection before the timer is read.
    CreateDatabaseFile(MapDatabaseString(database), QStringLiteral("SYSDBA"), ConnectionPassword);
    {
        Database db(QStringLiteral("bench-demo"));
        db.configure(MainConnectionParams(database));
        GenerateDemoDatabase(db, orders);
    }
    const double created = timer.restart() / 1000.0;

    CreateDM();
    DataModule &dm = DM();
    dm.sqlcon1.configure(MainConnectionParams(database));
    // Gives the GERENTE user a period from 01/01/25 to 12/31/26, the range naive-orderlist also
    // takes by default.
    dm.sqlcon1.execute(QStringLiteral("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) "
                                      "VALUES (1, 'GERENTE', '01/01/25', '12/31/26')"));
    ProgressRecorder progress;
    ReportWorkflow workflow;
    workflow.setReportTitle(QStringLiteral("Data Pedido"));
    // The progress recorder counts the staged rows, printed below as linhas.
    BuildOrderListByAttendant(dm, progress, workflow, {QStringLiteral("GERENTE"), QString(), QString()});
    const double built = timer.restart() / 1000.0;

    CreateRM();
    // Opening these two datasets is timed together with the layout.
    dm.DadosGer.open();
    dm.ListPed.open();
    const RenderedReport report = RM().LayOut(QStringLiteral("ListPed"));
    const double laidOut = timer.restart() / 1000.0;

    std::printf("pedidos: %d\nlinhas: %d\npaginas: %zu\ncriar banco: %.1f s\nmontar lista: %.1f s\nleiaute: %.1f s\n",
                orders, progress.rowCount, report.pages.size(), created, built, laidOut);
    DestroyRM();
    DestroyDM();
    return 0;
}
