#include "app/startup.h"

#include "app/form1.h"
#include "app/messagebox.h"
#include "data/datamodule.h"
#include "output/rm.h"

#include <QApplication>
#include <QFont>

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

int RunKorvinet(QApplication &app)
{
    MessageBoxSink messageBoxes;
    SetMessageSink(&messageBoxes);
    SubstituteWindowsFonts();

    CreateDM();
    CreateRM();
    int status = 1;
    {
        Form1 form;
        if (form.Create(QApplication::applicationDirPath() + u'/')) {
            form.show();
            status = app.exec();
        }
    }
    DestroyRM();
    DestroyDM();
    SetMessageSink(nullptr);
    return status;
}
