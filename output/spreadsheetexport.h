#pragma once
// "Exportar - Excel": the staging rows of the report built last, copied into a new workbook
// that is then opened in the spreadsheet program. Nothing is rebuilt.
#include "data/datamodule.h"
#include "reports/progress.h"
#include "reports/workflow.h"

#include <QString>

struct SpreadsheetRequest {
    int reportCode = 0;       // the code of PainelPeriodo; 0 for the delivery panel
    QString sessionUser;
    QString paramDescription; // the text of DBComboBox1: the attendant or convênio chosen
    QString programPath;      // the spreadsheet program; empty: the desktop's opener
    // Empty: a new file in a fresh temporary folder, opened in the spreadsheet program.
    // A scripted run's file: the workbook is written there and no program is started.
    QString scriptedFile;
};

// Writes the report's layout, saves the workbook and starts the spreadsheet program on it
// (nothing waits for it); when the program does not start, a message says where the file
// is. Returns the file written; empty when there were no rows (the numbered message was
// shown). Sets AttendantFilter (code 4) or ConvenioFilter (convênio reports) from the
// description. The progress panel is hidden and FeConv's filter switched off on every way
// out; a failing statement or save raises.
QString ExportToSpreadsheet(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                            const SpreadsheetRequest &request);

// A fresh, unique file for a workbook under the system's temporary folder, kept after the
// program ends so that the spreadsheet program can still read it.
QString NewSpreadsheetPath(const QString &reportTitle);
