// The settlement history's files: the name from the typed month and year, where the name
// is on this machine, reading plain Windows-1252 and rich text, and the search, highlighting
// and clearing on the text read.
#include "reports/richtext.h"
#include "reports/settlementhistory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The font every test passes to the loader. plainTextInTheWindowsCharacterSet checks that the
// document keeps it as its default font, and highlightAndClear expects SelectionPointSize to read
// its 13 pixels as 10 points at 96 dpi.
QFont ViewFont()
{
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(13);
    return font;
}

// Each call overwrites the same history.txt in the shared folder. Truncate is needed so that a
// shorter input does not end with the tail of the one before. A short write stops the whole run,
// because a test on half its bytes would prove nothing.
std::unique_ptr<QTextDocument> Load(const QTemporaryDir &dir, const QByteArray &bytes)
{
    QFile file(dir.filePath("history.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the history file");
    file.close();
    return LoadHistoryDocument(file.fileName(), ViewFont());
}

// QTextCursor::charFormat gives the format of the character before the cursor, so the cursor goes
// one past the position. For example, position 4 puts the cursor at 5 and returns the format of
// 'b' in "abc bold".
QTextCharFormat FormatAt(QTextDocument &document, int position)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// The anchor stays at from and the cursor moves to from + length, so the selection covers exactly
// the characters from .. from + length - 1.
QTextCursor Select(QTextDocument &document, int from, int length)
{
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

// One temporary folder serves every test in the object, and Load reuses one file name in it. The
// tests stay independent only because each load truncates that file first.
class TestSettlementHistory : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    // The rows show what IsIntegerText accepts: leading blanks and a sign pass, and 13 and 00 are
    // still integers, because no month range is checked here. A trailing blank, an empty text, a
    // sign alone, a decimal point, a letter or a value beyond 32 bits is refused.
    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("integer");
        QTest::newRow("one digit") << "3" << true;
        QTest::newRow("leading zero") << "03" << true;
        QTest::newRow("four digits") << "2024" << true;
        QTest::newRow("out of range month") << "13" << true;
        QTest::newRow("zero") << "00" << true;
        QTest::newRow("signs") << "-1" << true;
        QTest::newRow("plus") << "+5" << true;
        QTest::newRow("blanks before") << "  7" << true;
        QTest::newRow("blank after") << "7 " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letter") << "1a" << false;
        QTest::newRow("decimal") << "3.0" << false;
        QTest::newRow("sign alone") << "-" << false;
        QTest::newRow("beyond 32 bits") << "99999999999" << false;
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(bool, integer);
        QCOMPARE(IsIntegerText(text), integer);
    }

    // The name is Quitacoes, then the year, then the month, then .TXT, with at most two characters
    // taken from each field. For example, "2024" gives "20" and month "123" gives "12". A
    // one-digit month stays one digit ("3" and "24" give Quitacoes243.TXT), and 13 passes
    // unchecked.
    void fileNames_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("name");
        QTest::newRow("two digits each") << "03" << "24" << "Quitacoes2403.TXT";
        QTest::newRow("one-digit month") << "3" << "24" << "Quitacoes243.TXT";
        QTest::newRow("four-digit year") << "03" << "2024" << "Quitacoes2003.TXT";
        QTest::newRow("long month") << "123" << "26" << "Quitacoes2612.TXT";
        QTest::newRow("month 13") << "13" << "26" << "Quitacoes2613.TXT";
    }
    void fileNames()
    {
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, name);
        QCOMPARE(HistoryFileName(month, year), name);
    }

    void whereTheFilesAre_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::newRow("no central server") << "" << "/drive-c/zephiron/log/quitacoes2611.txt";
        QTest::newRow("named server") << "SERVIDOR" << "/shares/servidor/zephiron/log/quitacoes2611.txt";
        QTest::newRow("this machine") << "127.0.0.1" << "/drive-c/zephiron/log/quitacoes2611.txt";
    }
    void whereTheFilesAre()
    {
        QFETCH(QString, server);
        QFETCH(QString, path);
        // The variables are set only around these calls and removed afterwards, so the other tests
        // see the process environment as it was.
        qputenv("KORVINET_DRIVE_C", "/drive-c");
        qputenv("KORVINET_SHARES", "/shares");
        // The Windows form is built the same way for every row: the server as typed and the folder
        // names in their own case, so an empty server gives a path that starts with the two
        // backslashes alone.
        QCOMPARE(HistoryWindowsPath(server, "Quitacoes2611.TXT"), "\\\\" + server + "\\Zephiron\\LOG\\Quitacoes2611.TXT");
        QCOMPARE(HistoryFilePath(server, "Quitacoes2611.TXT"), path);
        qunsetenv("KORVINET_DRIVE_C");
        qunsetenv("KORVINET_SHARES");
    }

    void plainTextInTheWindowsCharacterSet()
    {
        // Bytes e9, c1 and 80 are é, Á and € in Windows-1252. CRLF, a lone CR and a lone LF each
        // end one line, so the four line ends make five blocks, the last one empty.
        const auto document = Load(dir, "Jos\xe9 D'\xc1vila \x80 10,00\r\nMARIA\rSEGUNDA\nFIM\r\n");
        QCOMPARE(document->toPlainText(), QString("José D'Ávila € 10,00\nMARIA\nSEGUNDA\nFIM\n"));
        QCOMPARE(document->blockCount(), 5);
        QCOMPARE(document->defaultFont(), ViewFont());
        QVERIFY(!document->isUndoRedoEnabled());
    }

    // The loader itself reads no more than the limit, whatever size the file had when the
    // viewer looked at it.
    void fileLargerThanTheLimitIsNotRead()
    {
        QFile file(dir.filePath("grande.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Resizing fills the file with zero bytes up to one byte past the limit, without writing
        // any content.
        QVERIFY(file.resize(HistoryMaxBytes + 1));
        file.close();
        try {
            LoadHistoryDocument(file.fileName(), ViewFont());
            // The load must throw; returning a document at all fails the test.
            QFAIL("the file was read");
        } catch (const std::runtime_error &error) {
            // The message must match HistoryTooLarge for the size the file really has, which is
            // the limit + 1.
            QCOMPARE(QString::fromUtf8(error.what()), HistoryTooLarge(file.fileName(), HistoryMaxBytes + 1));
        }
    }

    void richText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // A font table and a colour table come before every row. Neither may add any text.
        const QByteArray tables = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}{\\f1\\fswiss Arial;}}"
                                  "{\\colortbl ;\\red255\\green0\\blue0;}";
        QTest::newRow("paragraphs") << tables + "um\\par dois\\par\r\ntr\\'eas}" << "um\ndois\ntrês";
        QTest::newRow("line breaks of the file are none") << tables + "qui\r\nta\\par}" << "quita\n";
        QTest::newRow("tab and symbols") << tables + "a\\tab b \\{\\}\\\\ \\endash\\~x}" << "a\tb {}\\ –\u00A0x";
        QTest::newRow("unicode and its stand-in") << tables + "\\uc1\\u8364?\\u-3913 ?}" << "€\uF0B7";
        QTest::newRow("unicode in a group of two stand-ins") << tables + "{\\uc2\\u233\\'e9\\'e9}x}" << "éx";
        QTest::newRow("skipped destinations")
            << tables + "{\\*\\generator Writer;}{\\info{\\title T\\'edtulo}}{\\stylesheet{\\s0 Normal;}}texto}" << "texto";
        QTest::newRow("field shows its result")
            << tables + "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt liga\\'e7\\'e3o}}}" << "ligação";
        QTest::newRow("nothing after the document") << tables + "fim}depois" << "fim";
    }
    void richText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        // Every row must be recognised as rich text before it is loaded, or the plain-text path
        // would read it.
        QVERIFY(IsRichText(rtf));
        // The raw text keeps the non-breaking spaces the plain text turns into blanks.
        QCOMPARE(Load(dir, rtf)->toRawText().replace(QChar::ParagraphSeparator, '\n'), text);
    }

    void richTextFormatting()
    {
        // \fs counts half-points, so \fs20 is 10 points and \fs28 is 14 points. \cf1 is the first
        // real entry of the colour table, because its entry 0 is empty.
        const auto document =
            Load(dir, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier New;}{\\f1 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                      "\\f0\\fs20 abc {\\b\\i bold}\\par\\f1\\fs28\\cf1\\ul red\\ul0\\cf0\\strike  x\\plain  y}");
        QCOMPARE(document->toPlainText(), QString("abc bold\nred x y"));
        const QTextCharFormat plain = FormatAt(*document, 0);
        QCOMPARE(plain.fontFamilies().toStringList(), QStringList{"Courier New"});
        QCOMPARE(plain.fontPointSize(), 10.0);
        QVERIFY(plain.fontWeight() != QFont::Bold);
        const QTextCharFormat bold = FormatAt(*document, 4);
        QCOMPARE(bold.fontWeight(), int(QFont::Bold));
        QVERIFY(bold.fontItalic());
        // Position 9 is 'r': "abc bold" takes 0 to 7 and the paragraph break takes 8. In the same
        // way, 13 is x and 15 is y.
        const QTextCharFormat red = FormatAt(*document, 9);
        QCOMPARE(red.fontFamilies().toStringList(), QStringList{"Arial"});
        QCOMPARE(red.fontPointSize(), 14.0);
        QCOMPARE(red.foreground().color(), QColor(255, 0, 0));
        QVERIFY(red.fontUnderline());
        const QTextCharFormat struck = FormatAt(*document, 13);
        QVERIFY(struck.fontStrikeOut());
        QVERIFY(!struck.fontUnderline());
        QVERIFY(!struck.hasProperty(QTextFormat::ForegroundBrush));
        // \plain: the font size of a rich-text file without one is 12 points.
        const QTextCharFormat reset = FormatAt(*document, 15);
        QVERIFY(!reset.fontStrikeOut());
        QCOMPARE(reset.fontPointSize(), 12.0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        // The search ignores case, accents included. The position counts the characters of the
        // document, where each line break counts one, so MARIA starts at 9 after "JOSÉ ANA" and
        // its break.
        QTest::newRow("other case") << "maria" << 9;
        // The first of the two matches is returned: 9 for the first line, plus the 9 characters of
        // "MARIA DA ", gives 18.
        QTest::newRow("first of two") << "SILVA" << 18;
        QTest::newRow("accented") << "joSÉ" << 0;
        QTest::newRow("across no line") << "SILVA\nJOSÉ" << -1;
        QTest::newRow("missing") << "PEDRO" << -1;
        // An empty search text matches at the very start.
        QTest::newRow("empty") << "" << 0;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QTextDocument document;
        document.setPlainText("JOSÉ ANA\nMARIA DA SILVA\nJOÃO SILVA");
        QCOMPARE(FindInHistory(document, text), position);
    }

    // Red, bold and 4 points larger each time; the view's 13 pixels are 10 points at 96 dpi.
    void highlightAndClear()
    {
        const auto document = Load(dir, "linha um\r\nMARIA DA SILVA\r\n");
        // "linha um" and its break take 9 characters, so the lower-case search finds MARIA at 9.
        const int at = FindInHistory(*document, "maria");
        QTextCursor found = Select(*document, at, 5);
        QCOMPARE(SelectionPointSize(found, 96), 10.0);
        HighlightSelection(found, 96);
        for (int i = at; i < at + 5; ++i) {
            const QTextCharFormat f = FormatAt(*document, i);
            QCOMPARE(f.foreground().color(), QColor(255, 0, 0));
            QCOMPARE(f.fontWeight(), int(QFont::Bold));
            QCOMPARE(f.fontPointSize(), 14.0);
        }
        // The character just after the selection has no point-size property, so the highlight
        // stays within the selection.
        QVERIFY(!FormatAt(*document, at + 5).hasProperty(QTextFormat::FontPointSize));
        HighlightSelection(found, 96);
        // The second highlight adds 4 points to the 14 already set, giving 18. It does not start
        // again from the view's size.
        QCOMPARE(FormatAt(*document, at).fontPointSize(), 18.0);
        // The printed selection has none of it.
        QCOMPARE(SelectionText(Select(*document, 0, at + 5)), QString("linha um\nMARIA"));

        ClearHighlighting(*document);
        // The loop stops one short of characterCount, because the last character is the document's
        // closing paragraph separator, and FormatAt moves one past the position it is given.
        for (int i = 0; i < document->characterCount() - 1; ++i) {
            const QTextCharFormat f = FormatAt(*document, i);
            QCOMPARE(f.foreground().color(), QColor(0, 0, 0));
            QCOMPARE(f.fontWeight(), int(QFont::Normal));
            QVERIFY(!f.fontItalic() && !f.fontUnderline() && !f.fontStrikeOut());
            QCOMPARE(f.fontPointSize(), 10.0);
        }
    }

    void highlightKeepsARichTextSize()
    {
        // \fs19 is 9.5 points, so one highlight gives 9.5 + 4 = 13.5. Position 4 is the 'm' of the
        // italic maria, after "ana ".
        const auto document = Load(dir, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs19 ana {\\i maria}}");
        QTextCursor found = Select(*document, FindInHistory(*document, "MARIA"), 5);
        HighlightSelection(found, 96);
        const QTextCharFormat f = FormatAt(*document, 4);
        QCOMPARE(f.fontPointSize(), 13.5);
        QVERIFY(f.fontItalic()); // only colour, weight and size change
    }
};

QTEST_MAIN(TestSettlementHistory)
#include "test_settlementhistory.moc"
