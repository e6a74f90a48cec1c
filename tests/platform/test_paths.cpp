/*
 * Checks how Windows drive and share paths and database connection strings map onto local folders,
 * which hosts count as this machine, and the round trip through Windows-1252. initTestCase sets
 * KORVINET_DRIVE_C and KORVINET_SHARES before any case, and every expected path rests on those two
 * roots. Drive C and shares of this machine land under /srv/c, other drive letters beside it under
 * /srv, and shares of other hosts under /srv/shares.
 */
#include "platform/cp1252.h"
#include "platform/paths.h"

#include <QSysInfo>
#include <QTest>

class TestPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set once for the whole process, so every data row below is written against these roots.
        qputenv("KORVINET_DRIVE_C", "/srv/c");
        qputenv("KORVINET_SHARES", "/srv/shares");
    }

    void windowsPaths_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("local");
        // The drive is replaced by its root and the rest lowercased, with backslashes turned into
        // slashes.
        QTest::newRow("project file") << "C:\\ZEPHIRON\\RPT\\Korvinet.rav" << "/srv/c/zephiron/rpt/korvinet.rav";
        QTest::newRow("lower-case drive") << "c:\\zephiron\\diag.txt" << "/srv/c/zephiron/diag.txt";
        QTest::newRow("folder keeps its separator") << "C:\\ZEPHIRON\\" << "/srv/c/zephiron/";
        QTest::newRow("forward slashes") << "C:/Zephiron/Log/x.TXT" << "/srv/c/zephiron/log/x.txt";
        // The host name is lowercased and becomes the first folder under the shares root.
        QTest::newRow("server share") << "\\\\SERVIDOR\\Zephiron\\Hist\\0124.txt"
                                      << "/srv/shares/servidor/zephiron/hist/0124.txt";
        QTest::newRow("share of this machine") << "\\\\localhost\\Zephiron\\a.txt" << "/srv/c/zephiron/a.txt";
        QTest::newRow("share without a host") << "\\\\\\Zephiron\\c.txt" << "/srv/c/zephiron/c.txt";
        QTest::newRow("share by loopback") << "\\\\127.0.0.1\\DADOS\\b.txt" << "/srv/c/dados/b.txt";
        QTest::newRow("other drive") << "D:\\Backup\\X.BD" << "/srv/d/backup/x.bd";
        // Without a drive letter or share prefix the text passes through, case included.
        QTest::newRow("local path unchanged") << "/home/user/File.txt" << "/home/user/File.txt";
    }
    void windowsPaths()
    {
        QFETCH(QString, windows);
        QFETCH(QString, local);
        QCOMPARE(MapWindowsPath(windows), local);
    }

    void shareOfThisHostName()
    {
        // The machine's own name in capitals still maps to drive C, so the name is compared
        // without regard to case.
        const QString host = QSysInfo::machineHostName().toUpper();
        QCOMPARE(MapWindowsPath("\\\\" + host + "\\Zephiron\\x.txt"), QString("/srv/c/zephiron/x.txt"));
    }

    void databaseStrings_data()
    {
        QTest::addColumn<QString>("databaseString");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("file");
        // The host is the text before the colon that starts the path; an empty host means
        // embedded, and a host may carry a /port.
        QTest::newRow("no host: embedded") << ":C:\\zephiron\\Dados\\ZEPHIRON.BD" << ""
                                           << "/srv/c/zephiron/dados/zephiron.bd";
        QTest::newRow("loopback: server") << "127.0.0.1:C:\\zephiron\\Dados\\ZEPHIRON.BD" << "127.0.0.1"
                                          << "/srv/c/zephiron/dados/zephiron.bd";
        QTest::newRow("server on a port of its own") << "127.0.0.1/3065:C:\\zephiron\\Dados\\ZEPHIRON.BD"
                                                     << "127.0.0.1/3065" << "/srv/c/zephiron/dados/zephiron.bd";
        QTest::newRow("central server") << "SERVIDOR:C:\\zephiron\\DADOS\\zephiron.bd" << "SERVIDOR"
                                        << "/srv/c/zephiron/dados/zephiron.bd";
        // Here the only colon belongs to the drive letter, so no host is taken.
        QTest::newRow("bare drive path") << "C:\\ZEPHIRON\\DADOS\\CURVAABC.BD" << ""
                                         << "/srv/c/zephiron/dados/curvaabc.bd";
        QTest::newRow("local file") << "/tmp/x.fdb" << "" << "/tmp/x.fdb";
    }
    void databaseStrings()
    {
        QFETCH(QString, databaseString);
        QFETCH(QString, host);
        QFETCH(QString, file);
        const DatabaseTarget target = MapDatabaseString(databaseString);
        QCOMPARE(target.host, host);
        QCOMPARE(target.file, file);
        QCOMPARE(target.embedded(), host.isEmpty());
    }

    void localHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("none: embedded") << "" << true;
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("loopback with a port") << "127.0.0.1/3065" << true;
        QTest::newRow("localhost with a port") << "LocalHost/3070" << true;
        QTest::newRow("this machine with a port") << QSysInfo::machineHostName() + "/3065" << true;
        QTest::newRow("central server") << "SERVIDOR" << false;
        QTest::newRow("central server with a port") << "SERVIDOR/3050" << false;
        // Only the part before the slash is judged, so a port that reads like an address does not
        // make the host local.
        QTest::newRow("port looks like loopback") << "SERVIDOR/127.0.0.1" << false;
    }
    void localHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(IsLocalHost(host), local);
    }

    void windowsCharacterSet()
    {
        const QString text = QString::fromUtf8("Ação € D'ÁVILA");
        const QByteArray bytes = ToWindows1252(text);
        // One byte per character; counting from zero, ç sits at 1, € at 5 and Á at 9.
        QCOMPARE(bytes.size(), text.size());
        QCOMPARE(quint8(bytes[1]), quint8(0xE7)); // ç
        QCOMPARE(quint8(bytes[5]), quint8(0x80)); // €
        QCOMPARE(quint8(bytes[9]), quint8(193));  // Á
        QCOMPARE(FromWindows1252(bytes), text);
        // A character outside the code page becomes a single question mark.
        QCOMPARE(ToWindows1252(QString::fromUtf8("ሴ")), QByteArray("?"));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
