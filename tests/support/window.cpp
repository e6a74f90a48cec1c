/*
 * Builds the real main window for tests in one of two ways. The first is over a fresh local
 * database, optionally filled with demo data and given a demo ZEPHIRON.INI. The second is over a
 * database on the test server, named in a hand-written ZEPHIRON.INI. Both create the global data
 * and report modules before the window and destroy them after it. Both also replace the report
 * output choice with one that cancels, so that no dialog waits.
 */
#include "tests/support/window.h"

#include "app/settings.h"
#include "data/datamodule.h"
#include "output/rm.h"
#include "platform/cp1252.h"
#include "tools/demo_data.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

WindowFixture::WindowFixture(int demoOrders)
{
    // TestDatabase creates the schema only when no demo orders are asked for, because
    // GenerateDemoDatabase runs the schema script itself.
    database = std::make_unique<TestDatabase>(QString(), demoOrders == 0);
    if (demoOrders > 0)
        GenerateDemoDatabase(database->db(), demoOrders);
    WriteDemoIni(database->folder());
    messages = std::make_unique<MessageRecorder>();
    CreateDM();
    CreateRM();
    // A report that is reached is not shown: no dialog may wait for a person.
    RM().chooseOutput = [](const QString &) { return OutputChoice{OutputChoice::Cancel, QString()}; };
    form = std::make_unique<Form1>();
    // On failure ready_ stays false and the window is neither shown nor activated.
    if (!form->Create(database->folder() + '/'))
        return;
    form->show();
    form->activateWindow();
    ready_ = QTest::qWaitForWindowActive(form.get());
}

WindowFixture::~WindowFixture()
{
    // Teardown runs in the reverse order of construction: window first, then the modules, then the
    // database.
    form.reset();
    DestroyRM();
    DestroyDM();
    messages.reset();
    database.reset();
}

CentralWindowFixture::CentralWindowFixture(TestDatabase &central)
{
    QFile ini(central.folder() + "/ZEPHIRON.INI");
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write ZEPHIRON.INI");
    // The single setting line is written in Windows-1252 and ends in CRLF.
    ini.write(ToWindows1252(CentralServerLabel + " " + TestServerHost() + "\r\n"));
    ini.close();
    // The report project, for the report a build offers at its end.
    QDir().mkpath(central.folder() + "/zephiron/rpt");
    QFile::copy(KORVINET_SOURCE_DIR "/output/Korvinet.rav", central.folder() + "/zephiron/rpt/korvinet.rav");
    CreateDM();
    CreateRM();
    // Each report name offered is appended to reports before the choice is cancelled.
    RM().chooseOutput = [this](const QString &name) {
        reports << name;
        return OutputChoice{OutputChoice::Cancel, QString()};
    };
    form = std::make_unique<Form1>();
    if (!form->Create(central.folder() + '/'))
        qFatal("window not created");
    DM().sqlcon1.setDatabaseString(central.databaseString());
    form->show();
}

CentralWindowFixture::~CentralWindowFixture()
{
    form.reset();
    DestroyRM();
    DestroyDM();
}

void CentralWindowFixture::signIn(const QString &name, const QString &password)
{
    // Fills the sign-in fields by their object names and clicks the OK button; whatever follows
    // the click is not waited for here.
    form->control<QLineEdit>("EditNome")->setText(name);
    form->control<QLineEdit>("EditSenhaU")->setText(password);
    form->control<QPushButton>("BotOkSenha")->click();
}
