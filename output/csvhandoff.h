#pragma once
// The semicolon-separated files of the exports, and handing a saved one to the
// spreadsheet program named in ZEPHIRON.INI.
#include <QString>
#include <QStringList>

// Saves the lines separated by CR LF, in UTF-8 marked as such (so that the spreadsheet
// program reads the accents right); an existing file is replaced. Raises the file
// system's reason when it cannot be written.
void SaveCsvFile(const QString &path, const QStringList &lines);

// Starts the program detached with the file as its only argument; raises when it cannot start.
void OpenInSpreadsheet(const QString &program, const QString &file);

// Tells the user the file's name and opens it in the program when one is configured,
// else says how to configure it.
void HandOffToSpreadsheet(const QString &file, const QString &programPath);
