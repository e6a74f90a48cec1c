#include "tests/support/scriptedrun.h"

#include "app/settings.h"
#include "platform/cp1252.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

const QString SignInAsGerente = QStringLiteral("type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n");

void AddPharmacy(Database &db)
{
    AddUser(db, "GERENTE", "1234");
    AddWorkstation(db, "01", "GERENTE", "12345678000195");
    db.execute("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
    db.execute("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES ((SELECT COALESCE(MAX(CODESPECIFICO), 0) + 1 "
               "FROM PARAMESP), 'GERENTE')");
}

QString PdfText(const QString &path, int page)
{
    QStringList arguments{"-layout"};
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    QProcess process;
    process.start("pdftotext", arguments << path << "-");
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfWords(const QString &path, int page)
{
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
    QFile::remove(dir + "/korvinet");
    if (!QFile::copy(KORVINET_BINARY, dir + "/korvinet"))
        qFatal("cannot copy the program");
    QFile::setPermissions(dir + "/korvinet", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(dir + "/zephiron/rpt");
    QFile::remove(dir + "/zephiron/rpt/korvinet.rav");
    QFile::copy(KORVINET_SOURCE_DIR "/output/Korvinet.rav", dir + "/zephiron/rpt/korvinet.rav");
    QFile ini(dir + "/ZEPHIRON.INI");
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write ZEPHIRON.INI");
    ini.write(ToWindows1252(CentralServerLabel + " " + centralServer + "\r\n" + SettleInQuoteLabel + " "
                            + settleInQuote + "\r\n"));
}

QString ScriptedProgram::folder() const
{
    return fixture_.folder();
}

ScriptResult ScriptedProgram::run(const QString &script)
{
    return runAtOnce({script})[0];
}

QList<ScriptResult> ScriptedProgram::runAtOnce(const QStringList &scripts)
{
    fixture_.db().close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KORVINET_DRIVE_C", folder());
    // The program also reads a ZEPHIRON.INI from the user's folder: never the tester's own.
    env.insert("XDG_CONFIG_HOME", folder() + "/config");
    std::vector<std::unique_ptr<QProcess>> processes;
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        const QString path = folder() + (i == 0 ? QString("/script.txt") : QString("/script-%1.txt").arg(i + 1));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the script");
        file.write(scripts[i].toUtf8());
        file.close();
        auto &process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(env);
        process->start(folder() + "/korvinet", {"--script", path});
    }
    QList<ScriptResult> results;
    for (auto &process : processes) {
        process->waitForFinished(120000);
        ScriptResult result;
        result.status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        result.lines = QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        result.errors = QString::fromUtf8(process->readAllStandardError());
        results << result;
    }
    return results;
}
