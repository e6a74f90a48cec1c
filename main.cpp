#include "app/startup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
