/*
 * Tests how the workstation's ZEPHIRON.INI is found, read and turned into a database connection.
 * Most tests write chosen lines into a temporary file through ReadLines, read it with
 * ReadIniSettings and compare the Settings fields that result. The other tests cover the search
 * over the program, user and system folders, UTF-8 and Windows-encoded files, line ends, files
 * that cannot be read, and the parameters ConfigureConnection puts on a Database. MessageRecorder
 * collects the messages the reader shows, so a test can require none or exactly one.
 */
#include "app/settings.h"
#include "data/database.h"
#include "platform/cp1252.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A setting's line is its label, one space, then the value; the labels all have the fixed width
// checked in labelsAreExactly48Characters.
QString Line(const QString &label, const QString &value)
{
    return label + ' ' + value;
}

// Reads a ZEPHIRON.INI made of the given lines, written in the Windows character set.
Settings ReadLines(const QStringList &lines, const QString &eol = "\r\n")
{
    // The folder and the file in it are deleted when ReadLines returns, so every read has to
    // happen before that.
    QTemporaryDir dir;
    QFile file(dir.filePath("ZEPHIRON.INI"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the test file");
    // The final eol ends the last line too, and ToWindows1252 stores an accented value such as
    // "não" as single Windows bytes, the way the reader gets it from a Windows editor.
    file.write(ToWindows1252(lines.join(eol) + eol));
    file.close();
    Settings settings;
    // A value set beforehand shows whether the reader clears fields before reading;
    // linesThatDoNotMatchAreIgnored expects it to come back empty.
    settings.ExcelProgramPath = "valor anterior";
    // qFatal stops the whole run, because a helper that returns a value cannot use QVERIFY. The
    // folder always ends in '/', the form the tests pass to ReadIniSettings.
    if (!ReadIniSettings(settings, dir.path() + '/'))
        qFatal("file not read");
    return settings;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelsAreExactly48Characters()
    {
        // A label of any other length would match no line; see the 47-character label in
        // linesThatDoNotMatchAreIgnored.
        for (const QString &label : {CentralServerLabel, SettleInQuoteLabel, AbcMultiplierLabel, ExcelPathLabel,
                                     CommissionPctLabel})
            QCOMPARE(label.size(), 48);
    }

    void readsTheFiveSettings()
    {
        // The line starting with ';' is skipped. The values test the rules in turn: the spaces
        // round the server are trimmed, "sim" becomes "S", the multiplier is cut, and a tab is
        // kept.
        const Settings s = ReadLines({
            "; linha de comentário",
            Line(CentralServerLabel, "  SERVIDOR  "),
            Line(SettleInQuoteLabel, "sim"),
            Line(AbcMultiplierLabel, "1234567"),
            Line(ExcelPathLabel, "C:\\Program Files (x86)\\Microsoft Office\\Office14\\Excel.exe"),
            Line(CommissionPctLabel, "\t7,5 "),
        });
        QCOMPARE(s.CentralServerAddress, QString("SERVIDOR"));
        QCOMPARE(s.SettleInQuoteOption, QString("S"));
        // "1234567" gives "123456": the multiplier keeps only its first six characters.
        QCOMPARE(s.AbcMaxMultiplier, QString("123456"));
        QCOMPARE(s.ExcelProgramPath, QString("C:\\Program Files (x86)\\Microsoft Office\\Office14\\Excel.exe"));
        // Only spaces are trimmed, so the leading tab stays while the trailing space goes, as
        // trimSpacesKeepsTabs shows.
        QCOMPARE(s.RealGainCommissionPct, QString("\t7,5"));
    }

    void quoteOption_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("option");
        // The option is the value's first character, upper-cased when it is a plain letter: "s"
        // gives "S", "não" gives "N", the accented "á" stays as it is, a digit passes through, and
        // an empty value gives an empty option.
        QTest::newRow("lower s") << "s" << "S";
        QTest::newRow("lower n") << "não" << "N";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("accented letter kept") << "ásim" << "á";
        QTest::newRow("digit") << "1" << "1";
    }
    void quoteOption()
    {
        QFETCH(QString, value);
        QFETCH(QString, option);
        // Each row reads a file holding only this one line.
        QCOMPARE(ReadLines({Line(SettleInQuoteLabel, value)}).SettleInQuoteOption, option);
    }

    void linesThatDoNotMatchAreIgnored()
    {
        QString shortLabel = AbcMultiplierLabel;
        // Character 44 lies in the run of dots, so one dot is removed and the 47-character label
        // must not match; the lower-cased label then shows that the match is case-sensitive.
        shortLabel.remove(44, 1); // one dot fewer: 47 characters
        const Settings s = ReadLines({
            shortLabel + " 99",
            Line(AbcMultiplierLabel.toLower(), "98"),
            "IP DO SERVIDOR",
            "",
        });
        // 50 is what the field holds when no line sets it, so neither 99 nor 98 was taken.
        QCOMPARE(s.AbcMaxMultiplier, QString("50"));
        QCOMPARE(s.CentralServerAddress, QString());
        // ReadLines set this field to "valor anterior", so the empty result shows that the reader
        // clears it first.
        QCOMPARE(s.ExcelProgramPath, QString()); // emptied before reading
    }

    void lastDuplicateWinsAndEmptyValueEmpties()
    {
        // Here the lines end in LF alone. The second server line overwrites the first, and a label
        // with nothing after it clears the multiplier instead of leaving 50.
        const Settings s = ReadLines({Line(CentralServerLabel, "PRIMEIRO"), Line(CentralServerLabel, "SEGUNDO"),
                                      Line(AbcMultiplierLabel, "")},
                                     "\n");
        QCOMPARE(s.CentralServerAddress, QString("SEGUNDO"));
        QCOMPARE(s.AbcMaxMultiplier, QString());
    }

    void onlySixtyCharactersOfTheValue()
    {
        // 61 characters: 58 x's, then y, z and W. Only 60 are kept, so W is lost, while the
        // commission "12345678901" keeps ten of its eleven digits.
        const QString longValue = QString(58, 'x') + "yzW";
        const Settings s = ReadLines({Line(CentralServerLabel, longValue), Line(CommissionPctLabel, "12345678901")});
        QCOMPARE(s.CentralServerAddress, QString(58, 'x') + "yz");
        QCOMPARE(s.RealGainCommissionPct, QString("1234567890"));
    }

    void missingFileShowsTheMessage()
    {
        QTemporaryDir dir;
        MessageRecorder messages;
        Settings settings;
        // Without a file the reader returns false and shows exactly one message; the next compare
        // pins down the text of that message.
        QVERIFY(!ReadIniSettings(settings, dir.path() + '/'));
        QCOMPARE(messages.messages, QStringList{IniMissingMessage});
        QCOMPARE(IniMissingMessage,
                 QString("Arquivo ZEPHIRON.INI não encontrado. Execute o programa Solvatix.exe para criá-lo."));
    }

    // An installed program looks in its own folder, then the user's, then the workstation's;
    // the first file found is the one read, and the LOG folder goes where a user may write.
    void iniIsReadFromTheFirstFolderThatHoldsOne_data()
    {
        // "holding" names the folders that get a file, and "read" is the folder whose file should
        // be read, empty when none holds one.
        QTest::addColumn<QStringList>("holding");
        QTest::addColumn<QString>("read");
        QTest::newRow("program folder only") << QStringList{"programa"} << "programa";
        QTest::newRow("program folder before the others") << QStringList{"programa", "usuario", "sistema"} << "programa";
        QTest::newRow("user's before the workstation's") << QStringList{"usuario", "sistema"} << "usuario";
        QTest::newRow("workstation's last") << QStringList{"sistema"} << "sistema";
        QTest::newRow("none") << QStringList{} << QString();
    }
    void iniIsReadFromTheFirstFolderThatHoldsOne()
    {
        QFETCH(QStringList, holding);
        QFETCH(QString, read);
        QTemporaryDir dir;
        QStringList folders;
        // Each file's server value is its folder's name, so CentralServerAddress shows which file
        // was read.
        for (const QString name : {"programa", "usuario", "sistema"}) {
            folders << dir.filePath(name) + '/';
            QVERIFY(QDir().mkpath(folders.last()));
            if (!holding.contains(name))
                continue;
            QFile file(folders.last() + "ZEPHIRON.INI");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ToWindows1252(Line(CentralServerLabel, name) + "\r\n"));
        }
        MessageRecorder messages;
        Settings settings;
        // The third argument is the list searched in order, and the result is true exactly when
        // some folder held a file. ExeFolder stays the program folder whichever file is read.
        QCOMPARE(ReadIniSettings(settings, folders[0], folders), !read.isEmpty());
        QCOMPARE(settings.ExeFolder, folders[0]);
        QCOMPARE(settings.CentralServerAddress, read);
        if (read.isEmpty()) {
            QCOMPARE(messages.messages, QStringList{IniMissingMessage});
            return;
        }
        QCOMPARE(messages.messages, QStringList());
        // IniFolder is the folder of the file that was read; WritableProgramFolder is the program
        // folder only when the file came from it, otherwise the user's configuration folder.
        QCOMPARE(settings.IniFolder, dir.filePath(read) + '/');
        QCOMPARE(WritableProgramFolder(settings), read == "programa" ? folders[0] : UserConfigFolder());
    }

    void iniFoldersFollowTheUsersConfigHome()
    {
        // The variable is saved and put back so later tests see the environment they started with;
        // one that was empty before is left unset.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/tmp/config-de-teste");
        // The user's folder comes from XDG_CONFIG_HOME and sits between the program folder and a
        // fixed folder under /etc.
        QCOMPARE(IniFolders("/usr/bin/"),
                 QStringList({"/usr/bin/", "/tmp/config-de-teste/korvinet/", "/etc/korvinet/"}));
        qunsetenv("XDG_CONFIG_HOME");
        // Without the variable the user's folder falls back to ~/.config, as in the XDG base
        // directory rules.
        QCOMPARE(UserConfigFolder(), QDir::homePath() + "/.config/korvinet/");
        if (!saved.isEmpty())
            qputenv("XDG_CONFIG_HOME", saved);
    }

    // Editors save in UTF-8; the labels must still match, with or without a byte-order mark.
    void utf8FileIsReadAsUtf8()
    {
        // The same two lines are read twice, once without and once with the UTF-8 byte-order mark.
        for (const QByteArray &bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
            QTemporaryDir dir;
            QFile file(dir.filePath("ZEPHIRON.INI"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bom + (Line(SettleInQuoteLabel, "sim") + "\r\n" + Line(CentralServerLabel, "São Paulo") + "\r\n")
                                 .toUtf8());
            file.close();
            Settings settings;
            QVERIFY(ReadIniSettings(settings, dir.path() + '/'));
            QCOMPARE(settings.SettleInQuoteOption, QString("S"));
            QCOMPARE(settings.CentralServerAddress, QString("São Paulo"));
        }
        // Bytes that are not UTF-8 are the Windows character set.
        QCOMPARE(*IniText("S\xE3o"), QString("São"));
        // A NUL byte means the content is not text, and IniText returns nothing.
        QVERIFY(!IniText(QByteArray("a\0b", 3)));
    }

    void unreadableFileSaysWhyAndWhich_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The reason makes up the second part of the error, after "\r".
        QTest::newRow("folder") << "folder" << "É uma pasta, não um arquivo.";
        QTest::newRow("not text") << "binary" << "O arquivo não é de texto.";
        // Opening a named pipe waits for a writer that never comes; /dev/zero never ends.
        const QString notAFile = "Não é um arquivo comum (é um dispositivo, um canal ou um soquete).";
        // Both cases must be refused by the file's type before any read, or the test would hang.
        QTest::newRow("named pipe") << "fifo" << notAFile;
        QTest::newRow("link to /dev/zero") << "device" << notAFile;
        QTest::newRow("larger than 2 MB") << "large" << "O arquivo tem mais de 2 MB; um ZEPHIRON.INI tem só algumas linhas.";
    }
    void unreadableFileSaysWhyAndWhich()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("ZEPHIRON.INI");
        if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "fifo") {
            // Owner-only permissions are used; a result of 0 means the pipe was created.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == "large")
                file.write(ToWindows1252(Line(CentralServerLabel, "SERVIDOR") + "\r\n").repeated(40000)); // 2,4 MB
            else
                file.write(QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10));
        }
        Settings settings;
        // These cases throw ConfigurationError instead of returning; QFAIL catches a reader that
        // returns.
        try {
            ReadIniSettings(settings, dir.path() + '/');
            QFAIL("no error");
        } catch (const ConfigurationError &error) {
            // The whole message is checked: the fixed opening, the full path, "\r", then the
            // reason for this kind.
            QCOMPARE(QString::fromStdString(error.what()), "Não foi possível ler o arquivo " + path + "\r" + reason);
        }
    }

    // Whatever ends the lines, each setting is read from its own line.
    void lineEnds_data()
    {
        QTest::addColumn<QString>("eol");
        QTest::newRow("CR LF (Windows)") << "\r\n";
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR alone") << "\r";
    }
    void lineEnds()
    {
        QFETCH(QString, eol);
        // Three lines are used so that a line end the reader misses would merge two settings and
        // break at least one compare.
        const Settings s = ReadLines({Line(CentralServerLabel, "SERVIDOR"), Line(SettleInQuoteLabel, "S"),
                                      Line(AbcMultiplierLabel, "30")},
                                     eol);
        QCOMPARE(s.CentralServerAddress, QString("SERVIDOR"));
        QCOMPARE(s.SettleInQuoteOption, QString("S"));
        QCOMPARE(s.AbcMaxMultiplier, QString("30"));
    }

    void trimSpacesKeepsTabs()
    {
        // Spaces are removed only where they touch the ends: "\t a \t" starts and ends with a tab
        // and so stays whole, and a value of spaces alone becomes empty.
        QCOMPARE(TrimSpaces("  a b  "), QString("a b"));
        QCOMPARE(TrimSpaces("\t a \t"), QString("\t a \t"));
        QCOMPARE(TrimSpaces("   "), QString());
    }

    void composeDatabasePath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("drive C") << "C:\\Zephiron\\" << "127.0.0.1:C:\\zephiron\\Dados\\ZEPHIRON.BD";
        QTest::newRow("drive c lower case") << "c:\\zephiron\\" << "127.0.0.1:C:\\zephiron\\Dados\\ZEPHIRON.BD";
        QTest::newRow("server share") << "\\\\SERVIDOR\\Zephiron\\" << "SERVIDOR:C:\\zephiron\\Dados\\ZEPHIRON.BD";
        QTest::newRow("bare server") << "\\\\SERVIDOR" << "SERVIDOR:C:\\zephiron\\Dados\\ZEPHIRON.BD";
        QTest::newRow("other drive") << "D:\\Programas\\" << ":C:\\zephiron\\Dados\\ZEPHIRON.BD";
        QTest::newRow("linux folder") << "/opt/korvinet/" << ":C:\\zephiron\\Dados\\ZEPHIRON.BD";
    }
    void composeDatabasePath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        // In every row the subfolder "Dados" lands under C:\zephiron, whatever the case of the
        // folder passed in.
        QCOMPARE(ComposeDatabasePath(folder, "Dados"), path);
    }

    void configureConnectionSetsTheParameters()
    {
        Settings settings;
        // Only ExeFolder is set: a Linux folder gives the empty host seen in composeDatabasePath.
        settings.ExeFolder = "/opt/korvinet/";
        Database sqlcon1("sqlcon1-test");
        ConfigureConnection(settings, sqlcon1);
        QCOMPARE(settings.DatabasePath, QString(":C:\\zephiron\\Dados\\ZEPHIRON.BD"));
        const ConnectionParams &p = sqlcon1.params();
        QCOMPARE(p.driverName, QString("interbase"));
        QCOMPARE(p.getDriverFunc, QString("getSQLDriverINTERBASE"));
        QCOMPARE(p.libraryName, QString("dbexpint.dll"));
        QCOMPARE(p.vendorLib, QString("gds32.dll"));
        QStringList names;
        for (const auto &entry : p.params)
            names << entry.first + "=" + entry.second;
        // The compare is on the ordered list, so the parameters must be set in exactly this order.
        QCOMPARE(names, QStringList({"DataBase=:C:\\zephiron\\Dados\\ZEPHIRON.BD", "User_Name=SYSDBA",
                                     "PassWord=qk7mz2v9x", "SQLDialect=3", "BlobSize=-1", "WaitOnLocks=True"}));
        // ConfigureConnection only sets parameters and leaves the connection closed; its target
        // counts as embedded.
        QVERIFY(!sqlcon1.isOpen());
        QVERIFY(sqlcon1.target().embedded());
    }
};

// QTEST_GUILESS_MAIN is used because nothing here needs a window.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
