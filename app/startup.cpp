#include "app/startup.h"

#include "app/messagebox.h"
#include "app/settings.h"
#include "data/database.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace {

// Until the full main window exists: a window that says which database it reached.
QString ConnectionSummary(Database &sqlcon1)
{
    try {
        const Rows rows = sqlcon1.query(QStringLiteral(
            "select (select count(*) from PEDIDOS) PEDIDOS, (select count(*) from USUARIOS) USUARIOS "
            "from RDB$DATABASE"));
        const DatabaseTarget where = sqlcon1.target();
        return QStringLiteral("Conectado ao banco de dados %1%2\n\n%3 pedidos, %4 usuários.")
            .arg(where.embedded() ? QString() : where.host + u':', where.file)
            .arg(rows.at(0).integer(QStringLiteral("PEDIDOS")))
            .arg(rows.at(0).integer(QStringLiteral("USUARIOS")));
    } catch (const DatabaseError &error) {
        return QStringLiteral("Não foi possível conectar ao banco de dados:\n%1").arg(error.message());
    }
}

} // namespace

int RunKorvinet(QApplication &app)
{
    MessageBoxSink messageBoxes;
    SetMessageSink(&messageBoxes);

    Settings &settings = AppSettings();
    if (!ReadIniSettings(settings, QApplication::applicationDirPath() + u'/'))
        return 1;
    Database sqlcon1(QStringLiteral("sqlcon1"));
    ConfigureConnection(settings, sqlcon1);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Relatórios"));
    auto *status = new QLabel(ConnectionSummary(sqlcon1));
    status->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(status);
    window.resize(960, 580);
    window.show();
    const int result = app.exec();
    SetMessageSink(nullptr);
    return result;
}
