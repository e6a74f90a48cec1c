#pragma once
// The real main window over a fresh test database, offscreen: the data module, the window
// created from the folder's ZEPHIRON.INI, shown and active, its messages recorded.
#include "app/form1.h"
#include "platform/messages.h"
#include "tests/support/testdb.h"

#include <memory>

struct WindowFixture {
    // With demoOrders, the tables hold the demo pharmacy with that many orders.
    explicit WindowFixture(int demoOrders = 0);
    ~WindowFixture();
    // False when the window could not be created or made active.
    bool ready() const { return ready_; }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<Form1> form;

private:
    bool ready_ = false;
};

// The real main window of a workstation whose ZEPHIRON.INI names the test server, over a
// database there (its users and workstations are the test's): created and shown, not signed
// in. The reports offered are recorded, not shown, unless the test sets RM().chooseOutput.
struct CentralWindowFixture {
    explicit CentralWindowFixture(TestDatabase &central);
    ~CentralWindowFixture();
    void signIn(const QString &name, const QString &password);

    MessageRecorder messages;
    QStringList reports;
    std::unique_ptr<Form1> form;
};
