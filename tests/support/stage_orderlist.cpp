// One workstation building "Data do Pedido" for one user against a database string:
// tests start two of these at once to see two workstations build side by side.
//   korvinet-stage-orderlist DATABASE USER
#include "data/connections.h"
#include "data/datamodule.h"
#include "reports/orderlists.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    DataModule dm;
    dm.sqlcon1.configure(MainConnectionParams(args[1]));
    ProgressRecorder progress;
    ReportWorkflow workflow;
    workflow.setReportTitle(QStringLiteral("Data Pedido"));
    try {
        BuildOrderListByAttendant(dm, progress, workflow, {args[2], QStringLiteral("N"), QString()});
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
