// korvinet-demo: creates the demo database (and the program folder's ZEPHIRON.INI, and the
// settlement-history files the program of that folder reads).
//   korvinet-demo [--orders N] [--database DBSTRING] [--if-missing] [--ini FOLDER]
#include "app/settings.h"
#include "data/connections.h"
#include "data/database.h"
#include "data/schema.h"
#include "platform/firebirdlock.h"
#include "tools/demo_data.h"
#include "tools/demo_history.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace {

void Print(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

const char HelpText[] =
    "uso: korvinet-demo [--orders N] [--database BANCO] [--if-missing] [--ini PASTA]\n"
    "Cria o banco de demonstração do Korvinet (uma farmácia fictícia com N pedidos, 3000 sem --orders).\n"
    "\n"
    "  --orders N        quantos pedidos\n"
    "  --database BANCO  o banco a criar (padrão: o banco local do programa, C:\\ZEPHIRON\\DADOS\\ZEPHIRON.BD)\n"
    "  --if-missing      não refaz um banco que já existe (refaz só uma demonstração mais antiga)\n"
    "  --ini PASTA       grava também o ZEPHIRON.INI nessa pasta\n"
    "  --help            mostra esta ajuda e termina\n";

int Usage()
{
    std::fputs(HelpText, stderr);
    return 2;
}

// Written next to a database this tool made: the generator's version and the order count,
// so that --if-missing can tell its own older demo (remade) from any other database (kept).
QString MarkerPath(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".demo");
}

QByteArray MarkerText(int orders)
{
    return QStringLiteral("korvinet-demo %1 %2\n").arg(DemoDataVersion).arg(orders).toUtf8();
}

QByteArray ReadMarker(const QString &databaseFile)
{
    QFile marker(MarkerPath(databaseFile));
    return marker.open(QIODevice::ReadOnly) ? marker.readAll() : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    UseWritableFirebirdLockFolder();
    QCoreApplication app(argc, argv);
    int orders = 3000;
    // The database the program reaches when started from its own folder.
    QString databaseString = ComposeDatabasePath(QDir::homePath() + u'/', QStringLiteral("Dados"));
    bool ifMissing = false;
    QString iniFolder;

    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == u"--orders" && hasValue)
            orders = args[++i].toInt();
        else if (arg == u"--database" && hasValue)
            databaseString = args[++i];
        else if (arg == u"--ini" && hasValue)
            iniFolder = args[++i];
        else if (arg == u"--if-missing")
            ifMissing = true;
        else if (arg == u"--help" || arg == u"-h") {
            std::fputs(HelpText, stdout);
            return 0;
        } else
            return Usage();
    }
    if (orders < 1)
        return Usage();

    try {
        if (!iniFolder.isEmpty() && !QFileInfo::exists(QDir(iniFolder).filePath(IniFileName))) {
            WriteDemoIni(iniFolder);
            Print(QStringLiteral("Criado %1").arg(QDir(iniFolder).filePath(IniFileName)));
        }
        // The settlement history is kept in files, beside any database: the months that
        // are missing are written where the program of that folder looks for them.
        Settings settings;
        if (!iniFolder.isEmpty())
            ReadIniSettings(settings, QDir(iniFolder).absolutePath() + u'/');
        for (const QString &path : WriteDemoHistory(settings.CentralServerAddress, true))
            Print(QStringLiteral("Criado %1").arg(path));
        const DatabaseTarget target = MapDatabaseString(databaseString);
        if (target.embedded() && QFileInfo::exists(target.file)) {
            const QByteArray marker = ReadMarker(target.file);
            if (ifMissing && marker == MarkerText(orders))
                return 0;
            if (ifMissing && marker.isEmpty()) {
                Print(QStringLiteral("Mantido o banco existente %1 (não foi criado por esta ferramenta).")
                          .arg(target.file));
                return 0;
            }
            QFile::remove(target.file);
        }
        QElapsedTimer timer;
        timer.start();
        CreateDatabaseFile(target, QStringLiteral("SYSDBA"), ConnectionPassword);
        Database db(QStringLiteral("demo"));
        db.configure(MainConnectionParams(databaseString));
        GenerateDemoDatabase(db, orders);
        if (target.embedded()) {
            QFile marker(MarkerPath(target.file));
            if (!marker.open(QIODevice::WriteOnly) || marker.write(MarkerText(orders)) < 0)
                throw std::runtime_error(("Não foi possível gravar " + MarkerPath(target.file)).toStdString());
        }
        Print(QStringLiteral("Banco de demonstração criado em %1 (%2 pedidos, %3 s).")
                  .arg(target.embedded() ? target.file : databaseString)
                  .arg(orders)
                  .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
