// The text views of the window, filled by real builds on the demo pharmacy: the commission
// report and the average ticket in Memo5, the purchase suggestion in Memo3 under its heading
// Memo4. They open at the top left, only read, and the heading moves sideways with the lines.
#include "app/logview.h"
#include "platform/clock.h"
#include "tests/support/window.h"
#include "tools/demo_data.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

class TestTextViews : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> window;
    Form1 *form = nullptr;

    template <typename T> T *ctl(const QString &name) { return form->control<T>(name); }

    // The view shows its first line and the start of every line.
    static void verifyAtTheTopLeft(QPlainTextEdit *view)
    {
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->cursorForPosition(QPoint(0, 0)).blockNumber(), 0);
    }

    static void verifyAtTheTopLeft(LogView *view)
    {
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->firstVisibleLine(), 0);
    }

    // Keys that would change the text change nothing.
    template <class View> static void verifyOnlyReads(View *view)
    {
        const QString text = view->toPlainText();
        view->setFocus();
        QTest::keyClicks(view, "ab");
        for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return})
            QTest::keyClick(view, key);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(view->toPlainText(), text);
    }

    // Where the character at `column` of the view's line `line` shows, across the window.
    static int xOf(QPlainTextEdit *view, int line, int column)
    {
        QTextCursor cursor(view->document()->findBlockByNumber(line));
        cursor.setPosition(cursor.position() + column);
        return view->viewport()->mapTo(view->window(), view->cursorRect(cursor).topLeft()).x();
    }

    void buildOnTheShortPanel(const QString &button)
    {
        ctl<QPushButton>(button)->click();
        ctl<QLineEdit>("MaskEdit3")->setText("01/11/26");
        ctl<QLineEdit>("MaskEdit4")->setText("30/11/26");
        ctl<QPushButton>("BitBtn13")->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        SetFixedClock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        window = std::make_unique<WindowFixture>(400);
        QVERIFY(window->ready());
        // The suggestion ends in its report, which the report project describes.
        const QString project = window->database->folder() + "/zephiron/rpt/korvinet.rav";
        QVERIFY(QDir().mkpath(QFileInfo(project).path()));
        QVERIFY(QFile::copy(KORVINET_SOURCE_DIR "/output/Korvinet.rav", project));
        form = window->form.get();
        ctl<QLineEdit>("EditNome")->setText(DemoManager.name);
        ctl<QLineEdit>("EditSenhaU")->setText(DemoManager.password);
        ctl<QPushButton>("BotOkSenha")->click();
        QVERIFY(form->signedIn());
    }
    void init() { window->messages->messages.clear(); }
    // A test that stopped half-way leaves no view over the report buttons.
    void cleanup()
    {
        for (const QString view : {"Memo3", "Memo5"})
            if (ctl<QWidget>(view)->isVisible())
                ctl<QPushButton>("BotSairPainelRel")->click();
    }
    void cleanupTestCase()
    {
        window.reset();
        SetFixedClock(std::nullopt);
    }

    // Each report in turn, the view left scrolled to its end and right by the one before.
    void textReportsOpenAtTheTopLeft_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("commissions") << "BitBtn27";
        QTest::newRow("average ticket") << "BitBtn26";
        QTest::newRow("commissions again") << "BitBtn27";
    }
    void textReportsOpenAtTheTopLeft()
    {
        QFETCH(QString, button);
        buildOnTheShortPanel(button);
        QCOMPARE(window->messages->messages, QStringList());
        auto *view = ctl<LogView>("Memo5");
        QVERIFY(view->isVisible());
        verifyAtTheTopLeft(view);
        verifyOnlyReads(view);
        if (QTest::currentTestFailed())
            return;
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        ctl<QPushButton>("BotSairPainelRel")->click();
        QVERIFY(!view->isVisible());
    }

    void suggestionHeadingMovesWithItsColumns()
    {
        ctl<QPushButton>("BitBtn20")->click();
        ctl<QPushButton>("BitBtn21")->click();
        QCOMPARE(window->messages->messages, QStringList());
        auto *lines = ctl<QPlainTextEdit>("Memo3");
        auto *heading = ctl<QPlainTextEdit>("Memo4");
        QVERIFY(lines->isVisible() && heading->isVisible());
        QVERIFY(lines->document()->blockCount() > 40);
        verifyAtTheTopLeft(lines);
        verifyAtTheTopLeft(heading);
        verifyOnlyReads(lines);
        verifyOnlyReads(heading);
        if (QTest::currentTestFailed())
            return;
        // The lines' scroll bar moves both; the heading has none of its own.
        QVERIFY(!heading->horizontalScrollBar()->isVisible());
        QVERIFY(!heading->verticalScrollBar()->isVisible());
        QScrollBar *sideways = lines->horizontalScrollBar();
        QVERIFY(sideways->isVisible() && sideways->maximum() > 0);
        // The last column, "Preço última compra", starts over the last dashes of the heading.
        const QString dashes = heading->document()->findBlockByNumber(1).text();
        const int lastColumn = int(dashes.lastIndexOf(' ')) + 1;
        const int headingEnd = int(heading->document()->findBlockByNumber(0).text().size());
        for (int value : {0, sideways->maximum() / 2, sideways->maximum()}) {
            sideways->setValue(value);
            QCOMPARE(xOf(heading, 1, lastColumn), xOf(lines, 0, lastColumn));
            QCOMPARE(xOf(heading, 1, 1), xOf(lines, 0, 1));
        }
        // The wheel over the heading moves the list, and the heading with it.
        sideways->setValue(0);
        const QPoint over = heading->viewport()->rect().center();
        QWheelEvent wheel(over, heading->viewport()->mapToGlobal(over), QPoint(), QPoint(-120, 0), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(heading->viewport(), &wheel);
        QVERIFY(sideways->value() > 0);
        QCOMPARE(xOf(heading, 1, lastColumn), xOf(lines, 0, lastColumn));
        sideways->setValue(sideways->maximum());
        // Scrolled to the right, the whole heading of the last column shows.
        QVERIFY(xOf(heading, 0, headingEnd) <= heading->viewport()->mapTo(form, heading->viewport()->rect().topRight()).x());
        ctl<QPushButton>("BotSairPainelRel")->click();
        QVERIFY(!lines->isVisible() && !heading->isVisible());
    }
};

QTEST_MAIN(TestTextViews)
#include "test_textviews.moc"
