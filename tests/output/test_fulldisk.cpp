// Every file the program writes on a full disk: the failure names the file and the reason,
// and nothing is left under the file's name. A small file system of its own is filled
// for it (root only; elsewhere the test is skipped).
#include "output/csvhandoff.h"
#include "output/reportpainter.h"
#include "output/workbook.h"
#include "platform/privatefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>

#include <unistd.h>

// Each test runs against a 64 KB tmpfs mounted inside a temporary folder and filled before any
// test, so every write under full() lands on a full file system.
class TestFullDisk : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Set only once the mount succeeded, so cleanup unmounts nothing it did not mount.
    bool mounted = false;

    static bool Run(const QString &program, const QStringList &arguments)
    {
        // QProcess::execute gives the program's exit code, or a negative value when it cannot
        // start or crashes; only 0 counts as success.
        return QProcess::execute(program, arguments) == 0;
    }

    QString full() const { return folder.path() + "/cheio"; }

private Q_SLOTS:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("only root can mount the small file system");
        QVERIFY(QDir().mkpath(full()));
        if (!Run("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", full()}))
            QSKIP("this machine does not let a test mount a file system");
        mounted = true;
        QFile filler(full() + "/enchimento");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4 KB blocks until a write comes up short or a flush fails; the flush is needed
        // because QFile buffers, so a full disk may only show when the buffer is pushed out.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
    }
    void cleanupTestCase()
    {
        if (mounted)
            Run("umount", {full()});
    }

    void writesFailWithTheirReason_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<std::function<void(const QString &)>>("write");
        QTest::newRow("CSV for the spreadsheet program")
            << "sugest_compra.csv"
            << std::function<void(const QString &)>([](const QString &path) { SaveCsvFile(path, {"A;B", "1;2"}); });
        QTest::newRow("text file (SQL.TXT, diagnostics)")
            << "sql.txt" << std::function<void(const QString &)>([](const QString &path) {
                   WriteWholeFile(path, "Select * from COMPONEN\r\n");
               });
        QTest::newRow("PDF") << "lista.pdf" << std::function<void(const QString &)>([](const QString &path) {
            RenderedReport report;
            report.paper = QSizeF(210, 297);
            report.addPage(RenderedPage());
            WriteReportPdf(report, path, "Lista");
        });
        QTest::newRow("workbook") << "lista.xlsx" << std::function<void(const QString &)>([](const QString &path) {
            Workbook book;
            book.setText(1, 1, "Cliente");
            book.save(path);
        });
    }
    void writesFailWithTheirReason()
    {
        QFETCH(QString, file);
        QFETCH(std::function<void(const QString &)>, write);
        const QString path = full() + '/' + file;
        QString message;
        try {
            write(path);
        } catch (const std::runtime_error &error) {
            message = QString::fromUtf8(error.what());
        }
        // With an empty reason this yields just the common start of the message, so the checks
        // below need the real message to begin with it and carry more text after it.
        const QString prefix = WriteFailedMessage(path, QString());
        QVERIFY2(message.startsWith(prefix), qPrintable("no failure: \"" + message + '"'));
        QVERIFY2(message.size() > prefix.size(), "the reason is given");
        // Hidden entries are listed too, so a dot-named temporary file left behind also fails the
        // check.
        QCOMPARE(QDir(full()).entryList(QDir::Files | QDir::Hidden), QStringList{"enchimento"});
    }

    void appendsSayTheyFailed()
    {
        QString reason;
        // Appending reports failure by its return value and reason text rather than by throwing.
        QVERIFY(!AppendToFile(full() + "/diagnostico.txt", QByteArray(100, 'x'), &reason));
        QVERIFY(!reason.isEmpty());
    }
};

QTEST_MAIN(TestFullDisk)
#include "test_fulldisk.moc"
