// korvinet --help and --version: they answer and end before the program starts. They are
// run where a start would fail loudly: a window system that does not exist (the toolkit
// would abort) and no ZEPHIRON.INI anywhere (the program would show its message).
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Result of one run of the copied program. Status stays -1 when the process did not end normally,
// so a crash never passes as exit code 0.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Copies the built program into dir on first use and reuses that copy afterwards. It runs the
// program with the given window-system platform, and points the config and drive folders at paths
// inside dir that nothing creates, so no configuration can be found. It waits up to a minute and
// collects both output streams.
Run RunCopy(const QTemporaryDir &dir, const QStringList &arguments, const QString &platform)
{
    const QString program = dir.filePath("korvinet");
    if (!QFile::exists(program) && !QFile::copy(KORVINET_BINARY, program))
        qFatal("cannot copy the program");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("KORVINET_DRIVE_C", dir.filePath("c"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(60000);
    Run run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// The temporary folder is a member, so every test function shares one copy of the program.
class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void answersBeforeStarting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected"); // lines of the answer, in order
        const QStringList version{"korvinet, versão " KORVINET_VERSION};
        const QStringList help{"uso: korvinet [--script ARQUIVO]",
                               "Relatórios gerenciais do ZEPHIRON para farmácias de manipulação."};
        QTest::newRow("version") << QStringList{"--version"} << version;
        // --version is still answered when it comes after --script and its file.
        QTest::newRow("version after a script") << QStringList{"--script", "mensal.txt", "--version"} << version;
        QTest::newRow("help") << QStringList{"--help"} << help;
        QTest::newRow("short help") << QStringList{"-h"} << help;
        // When --help comes first it wins over a later --version.
        QTest::newRow("help before version") << QStringList{"--help", "--version"} << help;
    }
    void answersBeforeStarting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        const Run run = RunCopy(dir, arguments, "nenhuma-tela");
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.err, QString());
        const QStringList lines = run.out.split('\n');
        // Only the leading lines are compared, so the answer may go on with more lines after them.
        QCOMPARE(lines.mid(0, expected.size()), expected);
        QVERIFY(run.out.endsWith('\n'));
    }

    // The technician reads in the help where ZEPHIRON.INI is looked for.
    void helpNamesEveryOptionAndTheConfigurationFolders()
    {
        const QString help = RunCopy(dir, {"--help"}, "nenhuma-tela").out;
        // The failure message names the word that is missing.
        for (const QString word : {"--script ARQUIVO", "--help", "--version", "~/.config/korvinet/",
                                   "$XDG_CONFIG_HOME/korvinet/", "/etc/korvinet/", "man korvinet"})
            QVERIFY2(help.contains(word), qPrintable(word));
    }

    void unknownOptionShowsTheUsage()
    {
        // Runs on offscreen, a platform that works, so exit code 2 and the empty standard output
        // come from the option parsing alone. The usage in the error output also lists --help and
        // --version, unlike the first line of the help.
        const Run run = RunCopy(dir, {"--ajuda"}, "offscreen");
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.endsWith("uso: korvinet [--script ARQUIVO] [--help] [--version]\n"), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
