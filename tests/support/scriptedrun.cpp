/*
 * Sets up a folder in which the real program can run and starts it there on a script. The
 * constructor copies the executable and the report project into the fixture's folder and writes
 * ZEPHIRON.INI in Windows-1252. run, start and runAtOnce all pass through startScript, which
 * closes the fixture's connection, builds the environment, writes the script file and starts the
 * process. resultOf then waits for the process and collects its status and output. The free
 * helpers seed a pharmacy, read PDFs through pdftotext, and wait on or signal a running program.
 */
#include "tests/support/scriptedrun.h"

#include "app/settings.h"
#include "platform/cp1252.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <csignal>
#include <vector>

// Each command ends with a newline, so a test can put more commands straight after it.
const QString SignInAsGerente = QStringLiteral("type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n");

void AddPharmacy(Database &db)
{
    AddUser(db, "GERENTE", "1234");
    AddWorkstation(db, "01", "GERENTE", "12345678000195");
    db.execute("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
    // The parameter code is one above the highest already in the table, and 1 when the table is
    // empty, thanks to COALESCE.
    db.execute("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES ((SELECT COALESCE(MAX(CODESPECIFICO), 0) + 1 "
               "FROM PARAMESP), 'GERENTE')");
}

QString PdfText(const QString &path, int page)
{
    QStringList arguments{"-layout"};
    // Page 0 prints every page; any other number makes that page both the first and the last.
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    QProcess process;
    process.start("pdftotext", arguments << path << "-");
    // The wait is not checked, so a slow pdftotext yields whatever it had written by then.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfWords(const QString &path, int page)
{
    // simplified turns line breaks and form feeds into single blanks too, so the whole PDF becomes
    // one line of words.
    return PdfText(path, page).simplified();
}

QStringList PdfLines(const QString &path)
{
    QStringList lines;
    for (const QString &line : PdfText(path).split('\n'))
        if (const QString words = line.simplified(); !words.isEmpty())
            lines << words;
    lines.sort();
    return lines;
}

const QString EndedAsALastResort = QStringLiteral("O programa não terminou a tempo");

QString WaitForOutput(QProcess &program, const QString &text)
{
    QString output;
    // The output is gathered, so a text split across two reads is still found. The loop also ends
    // when 20 s pass with no output or the program ends, so the caller must check that the text is
    // there.
    while (!output.contains(text) && program.waitForReadyRead(20000))
        output += QString::fromUtf8(program.readAllStandardOutput());
    return output;
}

Ending EndWithSignal(QProcess &program, int signal)
{
    // An ended program has no id any more, and a signal to id 0 would go to the test too.
    const qint64 id = program.processId();
    if (id <= 0)
        return {};
    QElapsedTimer ending;
    // The clock starts before the signal is sent, so ms covers both its delivery and the program's
    // exit.
    ending.start();
    ::kill(pid_t(id), signal);
    if (!program.waitForFinished(10000))
        return {};
    // normalExit is true when the program caught the signal and ended by itself rather than being
    // killed by it.
    return {ending.elapsed(), program.exitStatus() == QProcess::NormalExit,
            QString::fromUtf8(program.readAllStandardError())};
}

QStringList ScriptResult::with(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            found << line.mid(prefix.size());
    return found;
}

ScriptedProgram::ScriptedProgram(TestDatabase &fixture, const QString &settleInQuote, const QString &centralServer)
    : fixture_(fixture)
{
    const QString dir = fixture.folder();
    // The old copy is removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(dir + "/korvinet");
    if (!QFile::copy(KORVINET_BINARY, dir + "/korvinet"))
        qFatal("cannot copy the program");
    // Owner read, write and execute permissions are enough for the test to run the copy.
    QFile::setPermissions(dir + "/korvinet", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(dir + "/zephiron/rpt");
    QFile::remove(dir + "/zephiron/rpt/korvinet.rav");
    QFile::copy(KORVINET_SOURCE_DIR "/output/Korvinet.rav", dir + "/zephiron/rpt/korvinet.rav");
    QFile ini(dir + "/ZEPHIRON.INI");
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write ZEPHIRON.INI");
    // Two CRLF lines, each a label, a blank and its value, in Windows-1252. The file is closed
    // when ini goes out of scope.
    ini.write(ToWindows1252(CentralServerLabel + " " + centralServer + "\r\n" + SettleInQuoteLabel + " "
                            + settleInQuote + "\r\n"));
}

QString ScriptedProgram::folder() const
{
    return fixture_.folder();
}

ScriptResult ScriptedProgram::run(const QString &script, const QProcessEnvironment &extra)
{
    return resultOf(*startScript(script, folder() + "/script.txt", extra));
}

ScriptResult ScriptedProgram::resultOf(QProcess &process)
{
    process.waitForFinished(120000);
    ScriptResult result;
    // A crash or a kill gives -1, so that no exit code is reported for a run that never exited by
    // itself.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QList<ScriptResult> ScriptedProgram::runAtOnce(const QStringList &scripts)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    // Every process starts before any is waited for. The first script keeps script.txt and the
    // others use script-2.txt, script-3.txt and so on, so no process's script is overwritten while
    // another may still read it.
    for (qsizetype i = 0; i < scripts.size(); ++i)
        processes.push_back(startScript(scripts[i],
                                        folder() + (i == 0 ? QString("/script.txt") : QString("/script-%1.txt").arg(i + 1)),
                                        {}));
    QList<ScriptResult> results;
    for (auto &process : processes)
        results << resultOf(*process);
    return results;
}

std::unique_ptr<QProcess> ScriptedProgram::start(const QString &script, const QProcessEnvironment &extra)
{
    return startScript(script, folder() + "/script.txt", extra);
}

std::unique_ptr<QProcess> ScriptedProgram::startScript(const QString &script, const QString &path,
                                                       const QProcessEnvironment &extra)
{
    // The connection is closed before the program starts, because the program opens the same
    // embedded database.
    fixture_.db().close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KORVINET_DRIVE_C", folder());
    // The program also reads a ZEPHIRON.INI from the user's folder: never the tester's own.
    env.insert("XDG_CONFIG_HOME", folder() + "/config");
    // The extra variables go in last, so they override the ones set above.
    env.insert(extra);
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    if (script.isEmpty()) {
        // No --script argument is given, so the program waits for a person.
        process->start(folder() + "/korvinet", QStringList());
        return process;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the script");
    file.write(script.toUtf8());
    file.close();
    process->start(folder() + "/korvinet", {"--script", path});
    return process;
}
