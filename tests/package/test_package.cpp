// The .deb of a workstation: built by cpack from this build, unpacked into a scratch root,
// and the programs it installs run from there as a technician's first run would.
#include "tests/support/scriptedrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one child process: status holds the exit code only after a normal exit. It stays -1
// after a crash, a kill or a failure to start, so a check for status == 0 never passes by chance.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects both streams as UTF-8. The default wait of 600000 ms, ten
// minutes, leaves room for cpack; a caller may pass less, as the first run does.
Run Execute(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 600000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(timeoutMs)) {
        // On timeout the process is killed and then awaited, so its status and any output written
        // so far can still be read. A killed process reports a crash exit, which becomes status
        // -1.
        process.kill();
        process.waitForFinished();
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // A program that never started leaves both streams empty, so err takes the program name and
    // Qt's reason, and the QVERIFY2 messages show why.
    if (process.error() == QProcess::FailedToStart)
        run.err = program + ": " + process.errorString();
    return run;
}

// "libc6 (>= 2.34), libqt6core6 (>= 6.4.0)" -> {"libc6", "libqt6core6"}
QStringList PackageNames(const QString &field)
{
    // Splits on commas, dropping empty entries, and keeps each entry's text before its first
    // space, so version bounds never affect a match. Of an alternative such as "a | b" only the
    // first name is kept.
    QStringList names;
    for (const QString &entry : field.split(',', Qt::SkipEmptyParts))
        names << entry.trimmed().section(' ', 0, 0);
    return names;
}

} // namespace

// initTestCase must run before the other slots: it builds the package once and fills deb and root,
// which every later check reads. scratch holds the package, the unpacked tree and the runs'
// folders, and is removed with the test object.
class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QString deb;
    QString root; // where the package is unpacked: root + "/usr/bin/korvinet"

    // Reads one control field of the built package. A missing field or a failing dpkg-deb yields
    // an empty string, so the comparison fails instead of the test aborting.
    QString field(const QString &name)
    {
        return Execute("dpkg-deb", {"--field", deb, name}).out.trimmed();
    }

    // The environment of a user who has just installed the package: nothing configured yet.
    QProcessEnvironment freshUser()
    {
        // Built anew on every call from the system environment. The offscreen platform lets the
        // GUI program run without a display, and the drive, share and configuration folders all
        // point into scratch, so a run never touches the real user's settings.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KORVINET_DRIVE_C", scratch.filePath("c"));
        env.insert("KORVINET_SHARES", scratch.filePath("rede"));
        env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        const QString packages = scratch.filePath("pacote");
        // CPACK_CONFIG comes from the build; -B sends the package into scratch, so each run starts
        // from an empty output folder.
        const Run cpack = Execute("cpack", {"--config", CPACK_CONFIG, "-G", "DEB", "-B", packages});
        QVERIFY2(cpack.status == 0, qPrintable(cpack.out + cpack.err));
        const QStringList debs = QDir(packages).entryList({"korvinet_*.deb"}, QDir::Files);
        // Exactly one package must match; a second one would leave deb ambiguous.
        QCOMPARE(debs.size(), 1);
        deb = QDir(packages).filePath(debs[0]);
        root = scratch.filePath("raiz");
        // dpkg-deb --extract only unpacks the file tree, without maintainer scripts or root
        // rights, so later checks see just what the package carries.
        const Run unpack = Execute("dpkg-deb", {"--extract", deb, root});
        QVERIFY2(unpack.status == 0, qPrintable(unpack.err));
    }

    void controlFields()
    {
        QCOMPARE(field("Package"), QString("korvinet"));
        QCOMPARE(field("Version"), QString(KORVINET_VERSION));
        // The adjacent literals join at compile time; with version 1.2.3 on amd64 the name must
        // read korvinet_1.2.3_amd64.deb.
        QCOMPARE(QFileInfo(deb).fileName(), "korvinet_" KORVINET_VERSION "_" + field("Architecture") + ".deb");
        QVERIFY(field("Description").contains("Relatórios gerenciais"));
    }

    void dependsOnWhatTheProgramNeeds_data()
    {
        QTest::addColumn<QString>("package");
        QTest::newRow("Firebird driver of Qt SQL") << "libqt6sql6-ibase";
        QTest::newRow("Qt widgets, from the link") << "libqt6widgets6";
        QTest::newRow("Qt printing, from the link") << "libqt6printsupport6";
        QTest::newRow("window system plugins") << "libqt6gui6";
        QTest::newRow("Firebird client") << "libfbclient2";
        QTest::newRow("embedded Firebird engine") << "firebird3.0-server-core";
        QTest::newRow("workbooks") << "libxlsxwriter4";
        QTest::newRow("fonts for Arial") << "fonts-liberation2";
        QTest::newRow("Qt's own texts in Portuguese") << "qt6-translations-l10n";
    }
    void dependsOnWhatTheProgramNeeds()
    {
        QFETCH(QString, package);
        const QString depends = field("Depends");
        // The whole Depends value goes into the failure message, so a missing package shows beside
        // what is listed.
        QVERIFY2(PackageNames(depends).contains(package), qPrintable(depends));
    }

    void installsItsFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << "usr/bin/korvinet" << true;
        QTest::newRow("demo tool") << "usr/bin/korvinet-demo" << true;
        QTest::newRow("report project") << "usr/share/korvinet/Korvinet.rav" << false;
        QTest::newRow("schema") << "usr/share/korvinet/schema.sql" << false;
        QTest::newRow("launcher") << "usr/share/applications/korvinet.desktop" << false;
        QTest::newRow("icon") << "usr/share/icons/hicolor/scalable/apps/korvinet.svg" << false;
        QTest::newRow("small icon") << "usr/share/icons/hicolor/48x48/apps/korvinet.png" << false;
        QTest::newRow("man page") << "usr/share/man/man1/korvinet.1.gz" << false;
        QTest::newRow("README") << "usr/share/doc/korvinet/README.md" << false;
        // Every picture the README shows, where its links lead from the installed copy.
        QFile readme(KORVINET_SOURCE_DIR "/README.md");
        // If the README cannot be opened, no picture rows are added and only the fixed rows are
        // checked.
        if (readme.open(QIODevice::ReadOnly)) {
            // Matches a Markdown link target under docs/ ending in .png: "![tela](docs/tela.png)"
            // captures docs/tela.png, expected at usr/share/doc/korvinet/docs/tela.png.
            const QRegularExpression picture("\\]\\((docs/[^)]+\\.png)\\)");
            for (const QRegularExpressionMatch &m : picture.globalMatch(QString::fromUtf8(readme.readAll())))
                QTest::addRow("README picture %s", qPrintable(m.captured(1)))
                    << "usr/share/doc/korvinet/" + m.captured(1) << false;
        }
    }
    void installsItsFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(root + '/' + path);
        // An empty file fails just as a missing one; the path names the failing row.
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
        // Compared both ways: a data file with the execute bit fails just as a program without it.
        QCOMPARE(file.isExecutable(), executable);
    }

    // The installed copies are the ones in the source tree, not a stale build output.
    void installedDataMatchesTheSources_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("source");
        QTest::newRow("report project") << "usr/share/korvinet/Korvinet.rav" << "output/Korvinet.rav";
        QTest::newRow("schema") << "usr/share/korvinet/schema.sql" << "data/schema.sql";
    }
    void installedDataMatchesTheSources()
    {
        QFETCH(QString, installed);
        QFETCH(QString, source);
        QFile a(root + '/' + installed);
        QFile b(KORVINET_SOURCE_DIR "/" + source);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Whole files are read and compared byte for byte; the check above does not tell which
        // file failed to open.
        QVERIFY(a.readAll() == b.readAll());
    }

    void launcherIsValidAndStartsTheInstalledProgram()
    {
        const QString desktop = root + "/usr/share/applications/korvinet.desktop";
        if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
            QSKIP("desktop-file-validate is missing (package desktop-file-utils)");
        const Run validate = Execute("desktop-file-validate", {desktop});
        // Any output on stdout fails, not only a non-zero status, so notices from a run that still
        // exits 0 count too.
        QVERIFY2(validate.status == 0 && validate.out.isEmpty(), qPrintable(validate.out + validate.err));
        QFile file(desktop);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines are compared whole, so a key with trailing spaces or a carriage return does not
        // match.
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QVERIFY(lines.contains("Name=Relatórios"));
        QVERIFY(lines.contains("Exec=korvinet"));
        QVERIFY(lines.contains("Icon=korvinet"));
        QVERIFY(lines.contains("Terminal=false"));
    }

    void manPageReadsWithoutWarnings()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // cat as pager keeps man from waiting on a terminal, and the fixed width and locale keep
        // the layout the same on every machine. --warnings sends formatting problems to stderr,
        // which must stay empty.
        env.insert("MANPAGER", "cat");
        env.insert("MANWIDTH", "100");
        env.insert("LANG", "C.UTF-8");
        const Run man = Execute("man", {"--warnings", "--local-file", root + "/usr/share/man/man1/korvinet.1.gz"}, env);
        QVERIFY2(man.status == 0 && man.err.isEmpty(), qPrintable(man.err));
        // simplified folds line breaks and runs of spaces into single spaces, so a phrase wrapped
        // across lines still matches.
        const QString text = man.out.simplified();
        for (const QString &word : {"KORVINET(1)", "--script", "--version", "/etc/korvinet/", "korvinet-demo",
                                    "Korvinet " KORVINET_VERSION, "/usr/share/doc/korvinet/README.md"})
            QVERIFY2(text.contains(word), qPrintable(word));
    }

    void installedProgramAnswersVersionAndHelp()
    {
        const Run version = Execute(root + "/usr/bin/korvinet", {"--version"}, freshUser());
        QCOMPARE(version.status, 0);
        // The exact text ties the program's version to the control field, trailing newline
        // included.
        QCOMPARE(version.out, "korvinet, versão " + field("Version") + "\n");
        const Run help = Execute(root + "/usr/bin/korvinet", {"--help"}, freshUser());
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith("uso: korvinet"));
        const Run demoHelp = Execute(root + "/usr/bin/korvinet-demo", {"--help"}, freshUser());
        QCOMPARE(demoHelp.status, 0);
        QVERIFY(demoHelp.out.startsWith("uso: korvinet-demo"));
    }

    // A first run with nothing but the package: the demo tool writes the user's ZEPHIRON.INI
    // and the database, the program reads that file (its own folder has none) and the report
    // project it came with, signs in and prints a report.
    void firstRunSignsInOnTheDemoDatabase()
    {
        const QProcessEnvironment env = freshUser();
        const QString userFolder = scratch.filePath("config/korvinet");
        // userFolder lies under the XDG_CONFIG_HOME that freshUser sets, so the demo tool writes
        // only inside scratch.
        const Run demo = Execute(root + "/usr/bin/korvinet-demo", {"--orders", "300", "--ini", userFolder}, env);
        QVERIFY2(demo.status == 0, qPrintable(demo.out + demo.err));
        QVERIFY(QFileInfo::exists(userFolder + "/ZEPHIRON.INI"));
        QVERIFY(!QFileInfo::exists(root + "/usr/bin/ZEPHIRON.INI"));

        const QString pdf = scratch.filePath("pedidos.pdf");
        QFile script(scratch.filePath("primeira.txt"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // SignInAsGerente opens the script; output pdf comes before the clicks, so the report from
        // the last click goes to that file.
        script.write((SignInAsGerente + "dump PainelLogin\ndump BitBtn6\noutput pdf " + pdf
                      + "\nclick BitBtn6\ntype MaskEdit1 01/11/26\ntype MaskEdit2 30/11/26\nclick BitBtn4\n")
                         .toUtf8());
        script.close();
        // Two minutes instead of the default ten.
        const Run run = Execute(root + "/usr/bin/korvinet", {"--script", script.fileName()}, env, 120000);
        QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
        const QStringList lines = run.out.split('\n');
        // Any line starting with MESSAGE: or IGNORED: fails the run.
        QVERIFY2(lines.filter(QRegularExpression("^(MESSAGE|IGNORED): ")).isEmpty(), qPrintable(run.out));
        // Each dump must appear exactly once, with the state given.
        QVERIFY2(lines.filter(QRegularExpression("^DUMP PainelLogin visible=0 ")).size() == 1, qPrintable(run.out));
        QVERIFY2(lines.filter(QRegularExpression("^DUMP BitBtn6 visible=1 enabled=1 ")).size() == 1, qPrintable(run.out));
        QVERIFY2(PdfWords(pdf).contains("Lista de Pedidos por Atendente"), qPrintable(PdfWords(pdf)));
        // The program's LOG folder goes where the user may write, never beside /usr/bin/korvinet.
        QVERIFY(QFileInfo(userFolder + "/LOG").isDir());
        QVERIFY(!QFileInfo::exists(root + "/usr/bin/LOG"));
    }
};

// A core application suffices here: every GUI program runs as a child process under the offscreen
// platform.
QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
