// What the window's log costs over a long build: appends the lines of an order list of
// ORDERS orders (a rule line and an order line each, as the build writes them) to the log
// view the way Form1::flushProgress does, a batch at a time between message passes, and
// prints the growth of the resident memory and the longest pause of one batch.
//
//   korvinet-logview-bench [plain|log|report] [ORDERS] [BATCH]
//
// plain: a QPlainTextEdit (the view the window had before LogView); log: LogView.
// BATCH 0 (the default) takes a batch every 30 ms of producing lines, as the window does;
// a number takes that many lines a batch.
// window: the main window itself, as a build drives it: Step, two appendLine a row, and the
// window's own message passes every 30 ms (flushProgress); the longest Step is the longest
// pause of the build's message loop.
// report: a text report's view (Memo3, Memo5, Memo6: a QPlainTextEdit of 937 x 425) with
// ORDERS lines of a report, 100 characters wide; BATCH 1 appends line by line as the purchase
// suggestion does, 0 in batches every 30 ms as the inactive clients do, -1 sets the whole
// text at once as the average ticket does.
#include "app/form1.h"
#include "app/logview.h"
#include "app/widgets.h"
#include "data/datamodule.h"
#include "output/rm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// A field of /proc/self/status in kB (VmRSS, VmHWM).
long StatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

QString OrderLine(int order)
{
    return QStringLiteral("-> Pedido: 01.%1 - CLIENTE NOME SOBRENOME %2 - R$ 123,45")
        .arg(order, 6, 10, QLatin1Char('0'))
        .arg(order % 977);
}

struct Figures {
    qint64 longestAppendMs = 0;
    qint64 longestPassMs = 0; // the append and the message pass after it
    qint64 totalMs = 0;
    int batches = 0;
    int passesOver16Ms = 0;
};

QString ReportLine(int n)
{
    return QStringLiteral("%1 %2 (11) 3333-%3   12/03/24   R$ %4,50   ATENDENTE %5")
        .arg(n, 6, 10, QLatin1Char('0'))
        .arg(QStringLiteral("CLIENTE CONCEIÇÃO DA SILVA %1").arg(n % 977), -40)
        .arg(n % 10000, 4, 10, QLatin1Char('0'))
        .arg(n % 1000, 5)
        .arg(n % 7);
}

// A text report of `lines` lines in a QPlainTextEdit as the window fills one.
int MeasureReport(int lines, int batchLines)
{
    QPlainTextEdit view;
    view.setReadOnly(true);
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.setFont(TextViewFont(13));
    view.setGeometry(0, 67, 937, 425);
    view.show();
    QApplication::processEvents();
    const long rssBefore = StatusKb("VmRSS");
    qint64 longest = 0;
    QElapsedTimer total;
    total.start();
    const auto timed = [&](const std::function<void()> &work) {
        QElapsedTimer pause;
        pause.start();
        work();
        QApplication::processEvents();
        longest = std::max(longest, pause.elapsed());
    };
    if (batchLines < 0) {
        QStringList all;
        for (int n = 1; n <= lines; ++n)
            all << ReportLine(n);
        timed([&] { view.setPlainText(all.join(u'\n')); });
    } else if (batchLines == 1) {
        QElapsedTimer sincePass;
        sincePass.start();
        for (int n = 1; n <= lines; ++n) {
            AppendKeepingPlace(&view, ReportLine(n));
            if (sincePass.elapsed() >= 30) {
                longest = std::max(longest, sincePass.elapsed());
                QApplication::processEvents();
                sincePass.restart();
            }
        }
    } else {
        QStringList pending;
        QElapsedTimer sinceFlush;
        sinceFlush.start();
        for (int n = 1; n <= lines; ++n) {
            pending << ReportLine(n);
            if (sinceFlush.elapsed() >= 30 || n == lines) {
                timed([&] { view.appendPlainText(pending.join(u'\n')); });
                pending.clear();
                sinceFlush.restart();
            }
        }
    }
    const long rssAfter = StatusKb("VmRSS");
    std::printf("report view: %d lines, %s: rss growth=%.1f MB peak(VmHWM)=%.1f MB longest pause=%lld ms total=%lld ms\n",
                lines, batchLines < 0 ? "whole text" : batchLines == 1 ? "line by line" : "batches every 30 ms",
                (rssAfter - rssBefore) / 1024.0, StatusKb("VmHWM") / 1024.0, longest, total.elapsed());
    return 0;
}

// The order list's log through the window: as reports/orderlists.cpp writes it.
int MeasureWindow(int orders)
{
    CreateDM();
    CreateRM();
    long rssBefore = 0;
    {
        Form1 form;
        form.resize(960, 580);
        form.show();
        QApplication::processEvents();
        form.BeginProgress();
        form.ShowLog();
        form.ClearLog();
        QApplication::processEvents();
        rssBefore = StatusKb("VmRSS");
        const QString rule(56, u'-');
        const QString noun = QStringLiteral("Pedido");
        form.SetRowCount(orders);
        qint64 longest = 0;
        QElapsedTimer total;
        total.start();
        for (int n = 1; n <= orders; ++n) {
            QElapsedTimer step;
            step.start();
            form.Step(noun, n, orders);
            longest = std::max(longest, step.elapsed());
            form.appendLine(rule);
            form.appendLine(OrderLine(n));
        }
        form.EndProgress();
        QApplication::processEvents();
        const long rssAfter = StatusKb("VmRSS");
        const auto *log = form.control<LogView>(QStringLiteral("Memo1"));
        std::printf("window: %lld log lines, rss growth=%.1f MB peak(VmHWM)=%.1f MB longest Step=%lld ms total=%lld ms\n",
                    static_cast<long long>(log->lineCount()), (rssAfter - rssBefore) / 1024.0,
                    StatusKb("VmHWM") / 1024.0, longest, total.elapsed());
    }
    DestroyRM();
    DestroyDM();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString kind = args.value(1, QStringLiteral("log"));
    if (kind == u"window")
        return MeasureWindow(args.value(2, QStringLiteral("800000")).toInt());
    if (kind == u"report")
        return MeasureReport(args.value(2, QStringLiteral("100000")).toInt(), args.value(3, QStringLiteral("0")).toInt());
    const bool plain = kind == u"plain";
    const int orders = args.value(2, QStringLiteral("800000")).toInt();
    const int batchLines = args.value(3, QStringLiteral("0")).toInt();
    const QString rule(56, u'-');

    std::unique_ptr<QWidget> view;
    std::function<void(const QStringList &)> append;
    std::function<qsizetype()> textSize;
    std::function<qsizetype()> held = [] { return qsizetype(-1); };
    if (plain) {
        auto *edit = new QPlainTextEdit;
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        view.reset(edit);
        append = [edit](const QStringList &lines) { edit->appendPlainText(lines.join(u'\n')); };
        textSize = [edit] { return edit->toPlainText().size(); };
    } else {
        auto *log = new LogView;
        view.reset(log);
        append = [log](const QStringList &lines) { log->appendLines(lines); };
        textSize = [log] { return log->toPlainText().size(); };
        held = [log] { return log->lines().bytesHeld(); };
    }
    view->setFont(TextViewFont(13));
    view->setGeometry(219, 28, 414, 514);
    view->show();
    QApplication::processEvents();
    const long rssBefore = StatusKb("VmRSS");

    Figures figures;
    QStringList pending;
    QElapsedTimer total;
    QElapsedTimer sinceFlush;
    total.start();
    sinceFlush.start();
    const auto flush = [&] {
        QElapsedTimer pause;
        pause.start();
        append(pending);
        pending.clear();
        figures.longestAppendMs = std::max(figures.longestAppendMs, pause.elapsed());
        QApplication::processEvents();
        figures.longestPassMs = std::max(figures.longestPassMs, pause.elapsed());
        if (pause.elapsed() > 16)
            ++figures.passesOver16Ms;
        ++figures.batches;
        sinceFlush.restart();
    };
    for (int order = 1; order <= orders; ++order) {
        pending << rule << OrderLine(order);
        if (batchLines > 0 ? pending.size() >= batchLines : sinceFlush.elapsed() >= 30)
            flush();
    }
    if (!pending.isEmpty())
        flush();
    figures.totalMs = total.elapsed();
    const long rssAfter = StatusKb("VmRSS");
    const long peakAfter = StatusKb("VmHWM");

    QElapsedTimer copying;
    copying.start();
    const qsizetype characters = textSize();
    const qint64 copyMs = copying.elapsed();

    std::printf("view=%s lines=%d batches=%d\n", plain ? "QPlainTextEdit" : "LogView", 2 * orders,
                figures.batches);
    std::printf("rss before=%ld kB after=%ld kB growth=%.1f MB peak before the copy (VmHWM)=%.1f MB\n", rssBefore, rssAfter,
                (rssAfter - rssBefore) / 1024.0, peakAfter / 1024.0);
    std::printf("longest append=%lld ms longest append+message pass=%lld ms (%d over 16 ms) total=%lld ms\n",
                figures.longestAppendMs, figures.longestPassMs, figures.passesOver16Ms, figures.totalMs);
    std::printf("toPlainText: %lld characters in %lld ms\n", static_cast<long long>(characters), copyMs);
    if (held() >= 0)
        std::printf("the log's own store: %.1f MB\n", held() / 1048576.0);
    return 0;
}
