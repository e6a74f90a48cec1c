// Laid-out pages kept encoded: read back exactly as laid out, spilled to a temporary file
// that has no name, and a clear failure when that file cannot be written.
#include "output/pagestore.h"
#include "output/reportlayout.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// A page of every kind of operation, its values varying with the page's number.
RenderedPage SamplePage(int number)
{
    RenderedPage page;
    const double top = 7.175141242937853 + number % 13 * 4.6; // not a float: kept exactly
    for (int i = 0; i < 300; ++i) {
        DrawOp op;
        op.kind = ReportElement::Kind(i % 3);
        op.rect = QRectF(5.5 + i % 7 * 20.1, top + (i % 5 == 0 ? 0.1 : 0), 19.9 + i % 2, i % 3 == 1 ? 0 : 4.2);
        op.text = i % 11 == 0 ? QString() : QStringLiteral("Cliente %1 São João ✓ %2").arg(number).arg(i);
        if (i % 17 == 0)
            op.text += PagesToken;
        op.family = i % 4 == 0 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Arial");
        op.size = i % 4 == 0 ? 10 : 7.5;
        op.bold = i % 2;
        op.italic = i % 3 == 0;
        op.align = i % 2 ? Qt::AlignRight : Qt::AlignHCenter | Qt::AlignTop;
        op.wrap = i % 5 == 1;
        op.border = i % 6 == 2;
        if (i % 8 == 3)
            op.fill = QColor(200, 220, 255 - number % 3);
        if (i % 9 == 4) {
            op.elideFrom = 8;
            op.elideLength = 3 + number % 4;
        }
        page.ops.push_back(op);
    }
    return page;
}

bool Same(const DrawOp &a, const DrawOp &b)
{
    return a.kind == b.kind && a.rect == b.rect && a.rect.y() == b.rect.y() && a.text == b.text
           && a.family == b.family && a.size == b.size && a.bold == b.bold && a.italic == b.italic
           && a.align == b.align && a.wrap == b.wrap && a.border == b.border && a.fill == b.fill
           && a.elideFrom == b.elideFrom && a.elideLength == b.elideLength;
}

} // namespace

class TestPageStore : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(temp.isValid());
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        QCOMPARE(QDir::tempPath(), QDir(temp.path()).canonicalPath());
    }

    // Pages past the few megabytes held in memory go to the file and come back exactly,
    // read in any order; the file has no name in the temporary folder at any time.
    void pagesComeBackExactlyFromMemoryAndFile()
    {
        RenderedReport report;
        const int pages = 400;
        for (int p = 0; p < pages; ++p)
            report.addPage(SamplePage(p));
        QCOMPARE(report.pageCount(), pages);
        QVERIFY2(report.storedBytes() > 2 * report.storedBytesInMemory(), qPrintable(QString::number(report.storedBytes())));
        QVERIFY(report.storedBytesInMemory() <= 5 * 1024 * 1024);
        QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        for (int n = 0; n < 60; ++n) {
            const int p = n == 0 ? pages - 1 : int(QRandomGenerator::global()->bounded(pages));
            const RenderedPage expected = SamplePage(p);
            const RenderedPage read = report.page(p);
            QCOMPARE(read.ops.size(), expected.ops.size());
            for (size_t i = 0; i < read.ops.size(); ++i)
                QVERIFY2(Same(read.ops[i], expected.ops[i]), qPrintable(QString("page %1, op %2").arg(p).arg(i)));
        }
        const RenderedPage empty;
        report.addPage(empty);
        QCOMPARE(report.page(pages).ops.size(), size_t(0));
    }

    // A disk that fills up: the layout stops with a message that says what failed, where.
    void fileThatCannotBeWrittenRaises()
    {
        struct rlimit before;
        getrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
        struct rlimit small = before;
        small.rlim_cur = 64 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        QString message;
        try {
            PageStore store(16 * 1024);
            for (int p = 0; p < 100; ++p)
                store.append(QByteArray(10000, char('a' + p % 26)));
        } catch (const std::runtime_error &error) {
            message = QString::fromUtf8(error.what());
        }
        setrlimit(RLIMIT_FSIZE, &before);
        QVERIFY2(message.startsWith("Não foi possível guardar as páginas do relatório na pasta temporária "
                                    + QDir::tempPath() + ": "),
                 qPrintable(message));
        QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPageStore)
#include "test_pagestore.moc"
