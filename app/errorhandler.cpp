#include "app/errorhandler.h"

#include "app/settings.h"
#include "data/database.h"
#include "data/format.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "reports/progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <execinfo.h>

namespace {

QString StackText()
{
    void *frames[48];
    const int count = backtrace(frames, 48);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; i < count && symbols; ++i)
        lines << QStringLiteral("    ") + QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
    return lines.join(u'\n');
}

void WriteErrorLog(const QString &command, const QString &message)
{
    const QString path = ErrorLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return; // the message has been shown; a log that cannot be written must not hide it
    QTextStream out(&file);
    out << FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), Now()) << "  " << command << '\n'
        << "  " << QString(message).replace(u'\r', u'\n').replace(u'\n', QStringLiteral("\n  ")) << '\n'
        << StackText() << "\n\n";
}

void Report(const QString &command, const QString &message)
{
    ShowMessage(message);
    WriteErrorLog(command, message);
}

} // namespace

QString ErrorLogPath()
{
    const Settings &settings = AppSettings();
    const QString folder = settings.ExeFolder.isEmpty() ? QCoreApplication::applicationDirPath() + u'/'
                                                        : WritableProgramFolder(settings);
    return folder + QStringLiteral("LOG/erros.txt");
}

bool RunGuarded(const QString &command, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const BuildInterrupted &) {
        ShowMessage(BuildInterrupted::message()); // the user's own request, not a fault to log
    } catch (const DatabaseError &error) {
        Report(command, error.message());
    } catch (const ConversionError &error) {
        Report(command, error.message());
    } catch (const std::exception &error) {
        Report(command, QString::fromUtf8(error.what()));
    }
    return false;
}
