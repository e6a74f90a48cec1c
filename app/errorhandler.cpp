#include "app/errorhandler.h"

#include "app/settings.h"
#include "data/database.h"
#include "data/format.h"
#include "platform/answering.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/privatefile.h"
#include "platform/thrownstack.h"
#include "reports/progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// Where the error was raised; the handler's own stack when that is not known.
QString StackText(const std::exception &error)
{
    QStringList frames = ThrownStack(&error);
    if (frames.isEmpty())
        frames = CurrentStack();
    return QStringLiteral("    ") + frames.join(QStringLiteral("\n    "));
}

void WriteErrorLog(const QString &command, const QString &message, const std::exception &error)
{
    const QString path = ErrorLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!OpenPrivate(file, QIODevice::Append | QIODevice::Text))
        return; // the message has been shown; a log that cannot be written must not hide it
    QTextStream out(&file);
    out << FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), Now()) << "  " << command << '\n'
        << "  " << QString(message).replace(u'\r', u'\n').replace(u'\n', QStringLiteral("\n  ")) << '\n'
        << StackText(error) << "\n\n";
}

void Report(const QString &command, const QString &message, const std::exception &error)
{
    ShowMessage(message);
    WriteErrorLog(command, message, error);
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
    } catch (const WorkCancelled &cancelled) {
        ShowMessage(cancelled.message()); // the same: Esc while the server did not answer
    } catch (const DatabaseError &error) {
        Report(command, error.message(), error);
    } catch (const ConversionError &error) {
        Report(command, error.message(), error);
    } catch (const std::exception &error) {
        Report(command, QString::fromUtf8(error.what()), error);
    }
    return false;
}
