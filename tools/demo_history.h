#pragma once
// Settlement-history files for the demo: a few months of the monthly files the rest of the
// system writes on the central server, where the history viewer looks for them.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The months the demo has files for, first to last. One of them is a rich-text file.
QList<QDate> DemoHistoryMonths();

// The file of one month: plain text in the Windows character set with CR LF line ends,
// or rich text for the month that has it.
QByteArray DemoHistoryFile(const QDate &month);

// Writes the months' files into the LOG folder of the central server's share (an empty
// address is this machine). With onlyMissing, a file that is there is left as it is.
// Returns the local paths written; raises std::runtime_error when a file cannot be written.
QStringList WriteDemoHistory(const QString &centralServerAddress, bool onlyMissing);
