// korvinet-demo: creates the demo database (and the program folder's ZEPHIRON.INI, and the
// settlement-history files the program of that folder reads).
//   korvinet-demo [--orders N] [--database DBSTRING] [--if-missing] [--ini FOLDER] [--phases]
#include "app/settings.h"
#include "data/connections.h"
#include "data/database.h"
#include "data/format.h"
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

#include <ibase.h>

namespace {

void Print(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

const char HelpText[] =
    "uso: korvinet-demo [--orders N] [--database BANCO] [--if-missing] [--ini PASTA] [--phases]\n"
    "Cria o banco de demonstração do Korvinet (uma farmácia fictícia com N pedidos, 3000 sem --orders).\n"
    "\n"
    "  --orders N        quantos pedidos\n"
    "  --database BANCO  o banco a criar (padrão: o banco local do programa, C:\\ZEPHIRON\\DADOS\\ZEPHIRON.BD)\n"
    "  --if-missing      não refaz um banco que já existe (refaz só uma demonstração mais antiga)\n"
    "  --ini PASTA       grava também o ZEPHIRON.INI nessa pasta\n"
    "  --phases          mostra quanto durou cada fase da criação\n"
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

// The engine's page cache while the demo is loaded (8 kB pages: 400 MB); its default is 16 MB.
constexpr int LoadPageBuffers = 51200;

// Forced writes make the engine wait for the disk at every page it writes: the load turns
// them off and the finished database has them on again, as the program's databases have.
// pageBuffers, when not 0, sizes the engine's page cache for the next attachments (0: the
// engine's default again).
void SetWriteMode(const DatabaseTarget &target, bool forcedWrites, int pageBuffers)
{
    const QByteArray user = QByteArrayLiteral("SYSDBA");
    const QByteArray password = ConnectionPassword.toUtf8();
    QByteArray dpb;
    dpb += char(isc_dpb_version1);
    const auto add = [&dpb](char item, const QByteArray &value) {
        dpb += item;
        dpb += char(value.size());
        dpb += value;
    };
    const auto addNumber = [&dpb](char item, quint32 value) {
        dpb += item;
        dpb += char(4);
        for (int shift = 0; shift < 32; shift += 8)
            dpb += char((value >> shift) & 0xff);
    };
    add(isc_dpb_user_name, user);
    add(isc_dpb_password, password);
    addNumber(isc_dpb_force_write, forcedWrites ? 1 : 0);
    addNumber(isc_dpb_set_page_buffers, quint32(pageBuffers));
    const QByteArray where = (target.embedded() ? target.file : target.host + u':' + target.file).toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    if (isc_attach_database(status, 0, where.constData(), &handle, short(dpb.size()), dpb.constData())) {
        char text[512];
        const ISC_STATUS *vector = status;
        fb_interpret(text, sizeof text, &vector);
        throw std::runtime_error(QStringLiteral("Não foi possível preparar %1 para a carga: %2")
                                     .arg(QString::fromUtf8(where), QString::fromLocal8Bit(text))
                                     .toStdString());
    }
    isc_detach_database(status, &handle);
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
    bool showPhases = false;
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
        else if (arg == u"--phases")
            showPhases = true;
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
        SetWriteMode(target, false, LoadPageBuffers);
        {
            Database db(QStringLiteral("demo"));
            db.configure(MainConnectionParams(databaseString));
            GenerateDemoDatabase(db, orders, [&](const QString &phase, qint64 ms) {
                if (showPhases)
                    Print(QStringLiteral("  %1: %2 s").arg(phase, FormatFloat(QStringLiteral("0.0"), ms / 1000.0)));
            });
        }
        SetWriteMode(target, true, 0);
        if (target.embedded()) {
            QFile marker(MarkerPath(target.file));
            if (!marker.open(QIODevice::WriteOnly) || marker.write(MarkerText(orders)) < 0)
                throw std::runtime_error(("Não foi possível gravar " + MarkerPath(target.file)).toStdString());
        }
        Print(QStringLiteral("Banco de demonstração criado em %1 (%2 pedidos, %3 s).")
                  .arg(target.embedded() ? target.file : databaseString)
                  .arg(orders)
                  .arg(FormatFloat(QStringLiteral("0.0"), timer.elapsed() / 1000.0)));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
