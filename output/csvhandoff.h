#pragma once
// The semicolon-separated files of the exports, and handing a saved one to the
// spreadsheet program named in ZEPHIRON.INI.
#include <QSaveFile>
#include <QString>
#include <QStringList>

// A semicolon-separated file written a line at a time, as the rows are read, so that no
// copy of the whole file is held: lines separated by CR LF, in UTF-8 marked as such (so
// that the spreadsheet program reads the accents right). The folder is made when missing.
// The file is written under a name of its own and replaces what was at path only on
// commit(); one destroyed uncommitted (an export that failed half-way) leaves path as it
// was. A file that cannot be written raises std::runtime_error with WriteFailedMessage.
class CsvFile {
public:
    explicit CsvFile(const QString &path);
    CsvFile(const CsvFile &) = delete;
    CsvFile &operator=(const CsvFile &) = delete;
    void writeLine(const QString &line);
    // The file complete under its name, for this account alone.
    void commit();

private:
    void write(const QByteArray &bytes);
    [[noreturn]] void fail();

    QString path_;
    QSaveFile file_;
};

// The whole file at once: the lines, as CsvFile writes them.
void SaveCsvFile(const QString &path, const QStringList &lines);

// Starts the program detached with the file as its only argument; raises when it cannot start.
void OpenInSpreadsheet(const QString &program, const QString &file);

// Tells the user the file's name and opens it in the program when one is configured,
// else says how to configure it.
void HandOffToSpreadsheet(const QString &file, const QString &programPath);
