#pragma once
// The settlement history: one file a month in the LOG folder of the central server's share,
// named by the month and year the user types, shown read-only, searched and highlighted.
// The files are written elsewhere in the system; nothing here writes them.
#include <QString>

#include <memory>

class QFont;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

extern const QString MonthErrorMessage;      // a month or year that is no whole number
extern const QString HistoryNotFoundMessage; // no file of that name
// HistoryNotFoundMessage and, on a line of its own, the file looked for (the local path).
QString HistoryNotFound(const QString &path);
extern const QString SearchNotFoundPrefix;   // followed by the text searched for

// The largest file the viewer opens. A month of settlements takes far less; a file of 20 MB
// is read in about a second and a half and takes some 300 MB, and one of 177 MB held the
// window for a minute and took 1.5 GB.
constexpr qint64 HistoryMaxBytes = 20 * 1024 * 1024;
// Says that the file, of that size, is larger than HistoryMaxBytes and was not opened.
QString HistoryTooLarge(const QString &path, qint64 size);

// A whole number as the system converts typed text: blanks before it, a sign, decimal
// digits, within 32 bits. Blanks after it, an empty text or anything else is no number.
bool IsIntegerText(const QString &text);

// "Quitacoes" + the first two characters of the year + the first two of the month + ".TXT":
// the month and year as typed, so month 3 and year 24 give Quitacoes243.TXT.
QString HistoryFileName(const QString &month, const QString &year);
// "\\" + central server + "\Zephiron\LOG\" + the file name.
QString HistoryWindowsPath(const QString &centralServer, const QString &fileName);
// The local file that stands for it (an empty server is this machine's share).
QString HistoryFilePath(const QString &centralServer, const QString &fileName);

// The file as the view shows it: a rich-text file with its formatting, any other as plain
// text in the Windows character set (CR LF, CR or LF end a line), in the view's font.
// Raises std::runtime_error naming the file when it cannot be read or is (or has grown)
// larger than HistoryMaxBytes.
std::unique_ptr<QTextDocument> LoadHistoryDocument(const QString &path, const QFont &viewFont);

// Where the text first occurs in the document, letter case aside; -1 when it does not.
// An empty text is found at the start.
int FindInHistory(const QTextDocument &document, const QString &text);
// The size in points of the selection's first character. A size the view keeps in pixels
// counts in whole points at the view's dpi, as the Windows control counts it.
double SelectionPointSize(const QTextCursor &selection, double dpi);
// The found text: red, bold and 4 points larger than its first character was.
void HighlightSelection(QTextCursor &selection, double dpi);
// Black, no bold, italics, underline or strike-out, 10 points.
QTextCharFormat PlainHistoryFormat();
// Every character of the document in PlainHistoryFormat.
void ClearHighlighting(QTextDocument &document);
// The selected text as it is printed: paragraph and line breaks as line feeds, no formatting.
QString SelectionText(const QTextCursor &cursor);
