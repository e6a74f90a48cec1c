// What the program leaves behind: no password in its output, statement log or error log;
// its own files with client data readable by their owner only; the error log's stack
// taken where the error was raised.
#include "app/credential.h"
#include "app/errorhandler.h"
#include "app/settings.h"
#include "data/connections.h"
#include "data/format.h"
#include "output/csvhandoff.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Raisers for the error-log test: by the time the handler catches, they have returned.
[[gnu::noinline]] void RaiseBadDate()
{
    ParseShortDate(QStringLiteral("31/02/24"));
}

[[gnu::noinline]] void RaiseOutOfRange()
{
    std::vector<int> none;
    (void)none.at(3);
}

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPrivacy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A session with a wrong password, the right one and a command that fails, with the
    // statement log and the timing lines on: neither password, in clear or encoded, nor
    // the database password appears anywhere the program wrote.
    void noPasswordInWhatTheProgramWrites()
    {
        TestDatabase fixture;
        AddPharmacy(fixture.db());
        AddUser(fixture.db(), "SEGURO", "KX9WQ7"); // kept as typed in capitals
        AddWorkstation(fixture.db(), "03", "SEGURO", "12345678000195");
        ScriptedProgram program(fixture);
        const QString statementLog = program.folder() + "/statements.sql";
        qputenv("KORVINET_SQL_LOG", statementLog.toLocal8Bit());
        qputenv("KORVINET_SCRIPT_TIMING", "1");
        const ScriptResult result = program.run(
            "type EditNome seguro\ntype EditSenhaU Zt4Rv8\nclick BotOkSenha\ntype EditSenhaU Kx9Wq7\n"
            "dump EditSenhaU\nclick BotOkSenha\nclick BitBtn6\ntype MaskEdit1 99/99/99\ntype MaskEdit2 30/11/26\n"
            "click BitBtn4\n");
        qunsetenv("KORVINET_SQL_LOG");
        qunsetenv("KORVINET_SCRIPT_TIMING");
        QCOMPARE(result.status, 4);
        QVERIFY2(result.with("MESSAGE: ")
                     == QStringList({"Senha incorreta. Tente novamente.", "'99/99/99' não é uma data válida."}),
                 qPrintable(result.lines.join('\n')));

        // What there is to look through: the output, the statement log, the error log and
        // whatever else the program wrote in its folder.
        QByteArray written = result.lines.join('\n').toUtf8() + result.errors.toUtf8();
        const QString errorLog = program.folder() + "/LOG/erros.txt";
        QVERIFY(ReadAll(statementLog).contains("USUARIOS"));
        QVERIFY(QString::fromUtf8(ReadAll(errorLog)).contains("'99/99/99' não é uma data válida."));
        QVERIFY(result.with("TIMING: line ").join('\n').contains("type EditSenhaU ***"));
        QVERIFY(result.with("DUMP EditSenhaU ").value(0).endsWith("text=######"));
        QDirIterator files(program.folder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!path.endsWith(".bd") && !path.endsWith("/korvinet") && !path.endsWith("/script.txt"))
                written += ReadAll(path);
        }
        for (const QString &secret : {QString("Kx9Wq7"), QString("Zt4Rv8"), ConnectionPassword,
                                      EncodeCredential("KX9WQ7"), EncodeCredential("ZT4RV8")})
            QVERIFY2(!written.contains(secret.toUtf8()) && !written.toUpper().contains(secret.toUpper().toUtf8()),
                     qPrintable(secret));

        QCOMPARE(FileMode(statementLog), 0600);
        QCOMPARE(FileMode(errorLog), 0600);
    }

    void errorLogStackIsWhereTheErrorWasRaised_data()
    {
        QTest::addColumn<int>("raiser");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("message");
        // Frames that are gone by the time the handler catches.
        QTest::newRow("a typed date") << 0 << "RaiseBadDate" << "'31/02/24' não é uma data válida.";
        QTest::newRow("a refused statement") << 1 << "8Database7execute" << "NAO_HA";
        QTest::newRow("the standard library") << 2 << "libstdc++" << "vector";
    }
    void errorLogStackIsWhereTheErrorWasRaised()
    {
        QFETCH(int, raiser);
        QFETCH(QString, frame);
        QFETCH(QString, message);
        TestDatabase fixture;
        AppSettings().ExeFolder = fixture.folder() + '/';
        MessageRecorder messages;
        const bool ran = RunGuarded("BitBtn4", [&] {
            if (raiser == 0)
                RaiseBadDate();
            else if (raiser == 1)
                fixture.db().execute("delete from NAO_HA");
            else
                RaiseOutOfRange();
        });
        QVERIFY(!ran);
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].contains(message), qPrintable(messages.messages[0]));
        const QString log = QString::fromUtf8(ReadAll(ErrorLogPath()));
        const QString stack = log.section('\n', 2);
        QVERIFY2(stack.contains(frame), qPrintable(log));
        QCOMPARE(FileMode(ErrorLogPath()), 0600);
    }

    // The files the program places itself for the spreadsheet program hold clients' data.
    void exportedFileIsForItsOwnerOnly()
    {
        QTemporaryDir drive;
        qputenv("KORVINET_DRIVE_C", drive.path().toLocal8Bit());
        const QString path = MapWindowsPath("C:\\ZEPHIRON\\USO_CONTINUO_01.12.26_09.05.CSV");
        SaveCsvFile(path, {"NOME;TELEFONE", "Maria D'Ávila;3333-4444"});
        QCOMPARE(FileMode(path), 0600);
        SaveCsvFile(path, {"NOME;TELEFONE"}); // written again over the old one
        QCOMPARE(FileMode(path), 0600);
    }
};

QTEST_MAIN(TestPrivacy)
#include "test_privacy.moc"
