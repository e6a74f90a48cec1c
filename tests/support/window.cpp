#include "tests/support/window.h"

#include "data/datamodule.h"
#include "output/rm.h"
#include "tools/demo_data.h"

#include <QTest>

WindowFixture::WindowFixture()
{
    database = std::make_unique<TestDatabase>();
    WriteDemoIni(database->folder());
    messages = std::make_unique<MessageRecorder>();
    CreateDM();
    CreateRM();
    // A report that is reached is not shown: no dialog may wait for a person.
    RM().chooseOutput = [](const QString &) { return OutputChoice{OutputChoice::Cancel, QString()}; };
    form = std::make_unique<Form1>();
    if (!form->Create(database->folder() + '/'))
        return;
    form->show();
    form->activateWindow();
    ready_ = QTest::qWaitForWindowActive(form.get());
}

WindowFixture::~WindowFixture()
{
    form.reset();
    DestroyRM();
    DestroyDM();
    messages.reset();
    database.reset();
}
