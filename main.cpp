#include "app/startup.h"
#include "platform/signals.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// A scripted run from cron has no display: it runs offscreen by itself.
void RunOffscreenWithoutDisplay(int argc, char *argv[])
{
    bool scripted = false;
    for (int i = 1; i < argc; ++i)
        scripted = scripted || std::strcmp(argv[i], "--script") == 0;
    if (scripted && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char *argv[])
{
    RunOffscreenWithoutDisplay(argc, argv);
    // Every thread started from here on (the toolkit's, the database engine's) keeps the
    // end-of-session signals blocked: the window reads them while it is up. Until then and
    // after, this thread takes them as usual.
    BlockSessionEndSignals();
    QApplication app(argc, argv);
    UnblockSessionEndSignals();
    const QStringList args = QApplication::arguments();
    QString script;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--script") && i + 1 < args.size()) {
            script = args[++i];
        } else {
            std::fprintf(stderr, "uso: korvinet [--script ARQUIVO]\n");
            return 2;
        }
    }
    return RunKorvinet(app, script);
}
