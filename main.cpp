#include "app/startup.h"
#include "platform/answering.h"
#include "platform/firebirdlock.h"
#include "platform/signals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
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

const char HelpText[] =
    "uso: korvinet [--script ARQUIVO]\n"
    "Relatórios gerenciais do ZEPHIRON para farmácias de manipulação.\n"
    "\n"
    "  --script ARQUIVO  executa os comandos do arquivo como um usuário faria e termina\n"
    "                    (sem tela, roda fora da tela)\n"
    "  --help            mostra esta ajuda e termina\n"
    "  --version         mostra a versão e termina\n"
    "\n"
    "Status de saída de --script: 0 tudo feito; 1 o programa não começou (ZEPHIRON.INI);\n"
    "2 erro no script; 3 a entrada falhou; 4 um relatório falhou; 5 um arquivo pedido\n"
    "não foi gravado.\n"
    "\n"
    "O ZEPHIRON.INI é lido da pasta do programa ou, quando não está lá, de\n"
    "~/.config/korvinet/ (ou $XDG_CONFIG_HOME/korvinet/) ou, por último, de /etc/korvinet/.\n"
    "Veja também: man korvinet\n";

// --help and --version answer before anything else starts: no window, no database.
bool AnswersAQuestion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HelpText, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("korvinet, versão %s\n", KORVINET_VERSION);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (AnswersAQuestion(argc, argv))
        return 0;
    RunOffscreenWithoutDisplay(argc, argv);
    UseWritableFirebirdLockFolder();
    // Every thread started from here on (the toolkit's, the desktop bus's, the database
    // engine's) keeps the end-of-session signals blocked, so that none of them takes a signal
    // in the window's place: the program reads them (RunKorvinet) until its window is gone.
    BlockSessionEndSignals();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QString script;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--script") && i + 1 < args.size()) {
            script = args[++i];
        } else {
            std::fprintf(stderr, "uso: korvinet [--script ARQUIVO] [--help] [--version]\n");
            return 2;
        }
    }
    const int status = RunKorvinet(app, script);
    // A connect left waiting for a server that does not answer would keep the process at its
    // exit, where the database client waits for it: the program ends without waiting.
    if (LeftWorkRunning()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
