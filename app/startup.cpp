#include "app/startup.h"

#include "app/errorhandler.h"
#include "app/form1.h"
#include "app/messagebox.h"
#include "app/script.h"
#include "app/termination.h"
#include "data/datamodule.h"
#include "output/rm.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace {

// Fonts of the system's windows that a Linux desktop does not have.
void SubstituteWindowsFonts()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Rounded MT Bold"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

} // namespace

namespace {

bool ReadScript(const QString &path, QStringList *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s\n", QStringLiteral("Não foi possível ler o script %1: %2").arg(path, file.errorString()).toUtf8().constData());
        return false;
    }
    *lines = QString::fromUtf8(file.readAll()).split(u'\n');
    return true;
}

} // namespace

void InstallQtTranslations(QCoreApplication &app)
{
    // The file comes with Debian's qt6-translations-l10n.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_pt_BR"), folder)) {
        app.installTranslator(translator);
        return;
    }
    delete translator;
    std::fprintf(stderr, "%s\n",
                 QStringLiteral("As traduções do Qt (qtbase_pt_BR.qm) não foram encontradas em %1: os textos do próprio Qt "
                                "ficam em inglês. Instale o pacote qt6-translations-l10n.")
                     .arg(folder)
                     .toUtf8()
                     .constData());
}

int RunKorvinet(QApplication &app, const QString &scriptPath)
{
    InstallQtTranslations(app);
    QStringList script;
    if (!scriptPath.isEmpty() && !ReadScript(scriptPath, &script))
        return 2;
    MessageBoxSink messageBoxes;
    SetMessageSink(&messageBoxes);
    SubstituteWindowsFonts();

    CreateDM();
    CreateRM();
    int status = 1;
    {
        Form1 form;
        // A scripted run answers the messages itself, from the very start.
        std::unique_ptr<ScriptRunner> runner;
        if (!scriptPath.isEmpty())
            runner = std::make_unique<ScriptRunner>(form, script);
        // Before the configuration is read: its messages can wait for a person too.
        bool sessionEnded = false;
        TerminationSignals endOfSession([&form, &runner, &sessionEnded] {
            sessionEnded = true;
            // Nobody is left to answer a message box: messages go to standard error.
            if (!runner)
                SetMessageSink(nullptr);
            form.EndSession();
            QCoreApplication::exit(0); // also ends a message box's or a preview's own loop
        });
        // A configuration file that cannot be read ends the program with its message (and
        // a line in the error log), like a missing one.
        bool created = false;
        RunGuarded(QStringLiteral("ZEPHIRON.INI"),
                   [&] { created = form.Create(QApplication::applicationDirPath() + u'/'); });
        if (created && !sessionEnded) {
            form.show();
            status = runner ? runner->run() : app.exec();
        }
    }
    DestroyRM();
    DestroyDM();
    SetMessageSink(nullptr);
    return status;
}
