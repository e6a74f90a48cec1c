#include "output/spreadsheetexport.h"

#include "platform/answering.h"

#include "data/format.h"
#include "output/reportpainter.h"
#include "output/showreports.h"
#include "output/workbook.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/privatefile.h"

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

const QString Rule = QStringLiteral("--------------------------------------------------------");
const QString Underline = QStringLiteral("_______________");
const QString Money = QStringLiteral("#,,0.00");
const QString Arial = QStringLiteral("Arial");
const QString Noun = QStringLiteral("Pedido");

// The sum of the log, shown as the general number format shows it.
QString GeneralNumber(double value)
{
    return FormatFloat(QStringLiteral("0.##############"), value);
}

// A field's text as the user reads it: dates "dd/mm/yy", hours "hh:nn", numbers with the
// workstation's decimal separator and only the decimals they have.
QString FieldText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return FormatDate(QStringLiteral("dd/mm/yy"), value.toDate());
    case QMetaType::QTime:
        return FormatTime(QStringLiteral("hh:nn"), value.toTime());
    case QMetaType::QDateTime:
        return FormatDateTime(QStringLiteral("dd/mm/yy hh:nn"), value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return GeneralNumber(value.toDouble());
    default:
        return value.toString();
    }
}

QString MoneyText(const ClientDataset &rows, const QString &field)
{
    return rows.isNull(field) ? QString() : FormatFloat(Money, rows.number(field));
}

// Dates of the order lists are written as texts month first; an order without a date
// stays empty instead of showing the calendar's day zero.
QString MonthFirstDate(const ClientDataset &rows, const QString &field)
{
    return rows.isNull(field) ? QString() : FormatDate(QStringLiteral("mm/dd/yy"), rows.date(field));
}

void StyleHeader(Workbook &sheet, int row, int column)
{
    sheet.setHorizontalAlignment(row, column, CellAlignment::Centre);
    sheet.setBold(row, column, true);
    sheet.setFontName(row, column, Arial);
    sheet.setFontSize(row, column, 10);
}

void WriteHeading(Workbook &sheet, int row, const QString &convenio)
{
    sheet.setBold(row, 5, true);
    sheet.setFontName(row, 5, Arial);
    sheet.setFontSize(row, 5, 12);
    sheet.setText(row, 5, QStringLiteral("Convenio ") + convenio);
}

// Underline, total and the empty line that close a convênio's group, from row on.
int WriteGroupTotal(Workbook &sheet, int row, double sum)
{
    sheet.setText(row, 7, Underline);
    ++row;
    sheet.setHorizontalAlignment(row, 7, CellAlignment::Right);
    sheet.setBold(row, 7, true);
    sheet.setFontName(row, 7, Arial);
    sheet.setFontSize(row, 7, 10);
    sheet.setText(row, 7, QStringLiteral("Total: ") + FormatFloat(Money, sum));
    ++row;
    sheet.setText(row, 7, QString());
    return row;
}

void WriteStatementHeader(Workbook &sheet, int row)
{
    static const QStringList names{"Cliente",         "Telefone",          "Pedido",
                                   "Data",            "Preco Unit (R$)",   QString::fromUtf8("Preço Total (R$)"),
                                   QString::fromUtf8("Preço Final (R$)")};
    for (int c = 0; c < names.size(); ++c)
        sheet.setText(row, c + 1, names[c]);
}

// A running sum takes an empty amount as nothing to add.
double Amount(const ClientDataset &rows, const QString &field)
{
    return rows.isNull(field) ? 0.0 : rows.number(field);
}

void Progress(ProgressDisplay &progress, const QString &logLine, int row, int rows)
{
    progress.appendLine(Rule);
    progress.appendLine(logLine);
    progress.Step(Noun, row, rows);
}

void WriteFieldNames(Workbook &sheet, const ClientDataset &rows)
{
    const QStringList names = rows.fieldNames();
    for (int c = 0; c < names.size(); ++c) {
        StyleHeader(sheet, 1, c + 1);
        sheet.setText(1, c + 1, names[c]);
    }
}

// The plain queries: opens the statement; false (after the message) when it has no rows.
bool OpenQuery(ClientDataset &query, const QString &statement, int message)
{
    query.close();
    query.setCommandText(statement);
    query.open();
    if (!query.isEmpty())
        return true;
    ShowMessage(NoDataMessage(message));
    return false;
}

ClientDataset *OpenDeliveryRoute(DataModule &dm, const SpreadsheetRequest &request)
{
    ClientDataset &rows = dm.SQLQuery1;
    if (!OpenQuery(rows,
                   "select CLIENTE, ESTACAO||'.'||NPEDIDO as Pedido, HORARIO, FORMAPAGAMENTO, VALOR_PAGAR TAXA, "
                   "VALOR VALORFINAL from LISTENTR where UPPER(USUARIO) = '"
                       + SqlQuote(request.sessionUser.toUpper()) + "'",
                   1))
        return nullptr;
    return &rows;
}

void WriteDeliveryRoute(ClientDataset &rows, ProgressDisplay &progress, Workbook &sheet)
{
    const int count = rows.recordCount();
    WriteFieldNames(sheet, rows);
    const QStringList fields = rows.fieldNames();
    int row = 3;
    rows.first();
    for (int n = 1; !rows.eof(); ++n, ++row, rows.next()) {
        KeepAnswering();
        Progress(progress, "-> Pedido: " + rows.text("PEDIDO"), n, count);
        for (int c = 0; c < fields.size(); ++c)
            sheet.setText(row, c + 1, FieldText(rows.value(fields[c])));
    }
}

ClientDataset *OpenOrderListByAttendant(DataModule &dm, ReportWorkflow &workflow, const SpreadsheetRequest &request)
{
    workflow.AttendantFilter = request.paramDescription.left(40);
    QString attendant;
    if (!QString(workflow.AttendantFilter).remove(u' ').isEmpty())
        attendant = " and Upper(ATENDENTE) = '" + SqlQuote(workflow.AttendantFilter.toUpper()) + "'";
    ClientDataset &rows = dm.SQLQuery1;
    if (!OpenQuery(rows,
                   "select ESTACAO, NPEDIDO, CLIENTE, ATENDENTE, QDE_FORMULAS, PRECO_TOTAL, DESCONTO, PRECO_FINAL, "
                   "SINAL, DATAPEDIDO, VALORRESTANTE from RP_LISTPED  where (UPPER(USUARIO) = '"
                       + SqlQuote(request.sessionUser.toUpper()) + "') and  (OBSERVACAO = '"
                       + SqlQuote(workflow.ReportTitle) + "') " + attendant + " order by ATENDENTE",
                   2))
        return nullptr;
    return &rows;
}

void WriteOrderListByAttendant(ClientDataset &rows, ProgressDisplay &progress, Workbook &sheet)
{
    const int count = rows.recordCount();
    WriteFieldNames(sheet, rows);
    static const QStringList texts{"ESTACAO", "NPEDIDO",     "CLIENTE",     "ATENDENTE", "QDE_FORMULAS",
                                   "PRECO_TOTAL", "DESCONTO", "PRECO_FINAL", "SINAL"};
    int row = 3;
    rows.first();
    QString lastAttendant = rows.text("ATENDENTE");
    for (int n = 1; !rows.eof(); ++n, ++row, rows.next()) {
        KeepAnswering();
        const QString current = rows.text("ATENDENTE");
        Progress(progress,
                 "-> Atendente: " + current + " - Pedido: " + rows.text("ESTACAO") + "." + rows.text("NPEDIDO"), n,
                 count);
        // An empty line between one attendant's orders and the next one's.
        if (current != lastAttendant) {
            ++row;
            lastAttendant = current;
        }
        for (int c = 0; c < texts.size(); ++c)
            sheet.setText(row, c + 1, FieldText(rows.value(texts[c])));
        sheet.setText(row, 10, MonthFirstDate(rows, "DATAPEDIDO"));
        sheet.setText(row, 11, FieldText(rows.value("VALORRESTANTE")));
    }
}

ClientDataset *OpenOrderListByDate(DataModule &dm, const ReportWorkflow &workflow, const SpreadsheetRequest &request)
{
    ClientDataset &rows = dm.SQLQuery1;
    if (!OpenQuery(rows,
                   "select ESTACAO||'.'||NPEDIDO PEDIDO, DATAPEDIDO, CLIENTE, QDE_FORMULAS, PRECO_TOTAL, DESCONTO, "
                   "PRECO_FINAL from RP_LISTPED  where (UPPER(USUARIO) = '"
                       + SqlQuote(request.sessionUser.toUpper()) + "') and  (OBSERVACAO = '"
                       + SqlQuote(workflow.ReportTitle) + "') " + " order by DATAPEDIDO",
                   2))
        return nullptr;
    return &rows;
}

void WriteOrderListByDate(ClientDataset &rows, ProgressDisplay &progress, Workbook &sheet)
{
    const int count = rows.recordCount();
    WriteFieldNames(sheet, rows);
    static const QStringList texts{"CLIENTE", "QDE_FORMULAS", "PRECO_TOTAL", "DESCONTO", "PRECO_FINAL"};
    int row = 3;
    rows.first();
    for (int n = 1; !rows.eof(); ++n, ++row, rows.next()) {
        KeepAnswering();
        Progress(progress, "-> Pedido: " + rows.text("PEDIDO"), n, count);
        sheet.setText(row, 1, FieldText(rows.value("PEDIDO")));
        sheet.setText(row, 2, MonthFirstDate(rows, "DATAPEDIDO"));
        for (int c = 0; c < texts.size(); ++c)
            sheet.setText(row, c + 3, FieldText(rows.value(texts[c])));
    }
}

void WriteFormulaList(ClientDataset &rows, ProgressDisplay &progress, Workbook &sheet)
{
    static const QStringList headers{
        QString::fromUtf8("Convênio"), "Cliente", "Telefone", "Pedido", "Data", QString::fromUtf8("Fórmula"),
        "Qde",                         "Preco Unit (R$)", QString::fromUtf8("Preço Total (R$)")};
    for (int c = 0; c < headers.size(); ++c) {
        StyleHeader(sheet, 2, c + 1);
        sheet.setText(2, c + 1, headers[c]);
    }
    static const QStringList values{"CONVENIO", "CLIENTE", "TELEFONE", "PEDIDO", "DATA", "FORMULA", "QDE"};
    const int count = rows.recordCount();
    rows.first();
    QString convenio = rows.text("CONVENIO");
    double sum = 0;
    int row = 3;
    for (; !rows.eof(); ++row, rows.next()) {
        KeepAnswering();
        Progress(progress, QString::fromUtf8("-> Convênio: ") + convenio + " - Pedido: " + rows.text("PEDIDO"),
                 rows.recNo(), count);
        // The sum of each convênio is only logged.
        if (rows.text("CONVENIO") != convenio) {
            sum = Amount(rows, "PRTOTAL");
            convenio = rows.text("CONVENIO");
            progress.appendLine(Rule);
            progress.appendLine(QString::fromUtf8("-> Convênio: ") + convenio + " - Soma := " + GeneralNumber(sum));
        } else {
            sum += Amount(rows, "PRTOTAL");
        }
        for (int c = 0; c < values.size(); ++c)
            sheet.setValue(row, c + 1, rows.value(values[c]));
        sheet.setText(row, 8, MoneyText(rows, "PRUNIT"));
        sheet.setText(row, 9, MoneyText(rows, "PRTOTAL"));
    }
}

void WriteStatement(ClientDataset &rows, ProgressDisplay &progress, Workbook &sheet)
{
    const int count = rows.recordCount();
    rows.first();
    QString convenio = rows.text("CONVENIO");
    double sum = 0;
    WriteHeading(sheet, 1, convenio);
    WriteStatementHeader(sheet, 2);
    int row = 3;
    for (; !rows.eof(); ++row, rows.next()) {
        KeepAnswering();
        Progress(progress, QString::fromUtf8("-> Convênio: ") + convenio + " - Pedido: " + rows.text("PEDIDO"),
                 rows.recNo(), count);
        if (rows.text("CONVENIO") != convenio) {
            // The group before closes with its total; the new one opens with its heading
            // and its header, an empty line before each.
            row = WriteGroupTotal(sheet, row, sum) + 1;
            sum = Amount(rows, "TOTVALOR");
            convenio = rows.text("CONVENIO");
            progress.appendLine(Rule);
            progress.appendLine(QString::fromUtf8("-> Convênio: ") + convenio + " - Soma := " + GeneralNumber(sum));
            WriteHeading(sheet, row, convenio);
            ++row;
            sheet.setText(row, 5, QString());
            ++row;
            WriteStatementHeader(sheet, row);
            ++row;
        } else {
            sum += Amount(rows, "TOTVALOR");
        }
        sheet.setValue(row, 1, rows.value("CLIENTE"));
        sheet.setValue(row, 2, rows.value("TELEFONE"));
        sheet.setValue(row, 3, rows.value("PEDIDO"));
        sheet.setValue(row, 4, rows.value("DATA"));
        sheet.setText(row, 5, MoneyText(rows, "PRUNIT"));
        sheet.setText(row, 6, MoneyText(rows, "PRTOTAL"));
        sheet.setText(row, 7, MoneyText(rows, "TOTVALOR"));
        if (rows.recNo() == count)
            row = WriteGroupTotal(sheet, row + 1, sum);
    }
}

ClientDataset *OpenConvenioRows(DataModule &dm, ReportWorkflow &workflow, const SpreadsheetRequest &request)
{
    ClientDataset &rows = dm.FeConv;
    rows.close();
    rows.setFiltered(false);
    workflow.ConvenioFilter = request.paramDescription.left(40);
    rows.setFilter(ContinuousUseFilter(request.sessionUser, workflow.ReportTitle, workflow.ConvenioFilter));
    rows.setFiltered(true);
    rows.open();
    if (rows.isEmpty()) {
        ShowMessage(NoDataMessage(3));
        return nullptr;
    }
    return &rows;
}

bool IsConvenioReport(int code)
{
    return code == 2 || code == 3 || code == 5 || code == 6;
}

// The route's button sets no report title: the title then is whatever report was asked
// for before, so its workbook has a name of its own.
QString WorkbookTitle(int code, const QString &reportTitle)
{
    return code == 0 ? QStringLiteral("Rota de Entrega") : reportTitle;
}

// The rows of the report, open; false (after the numbered message) when there are none.
// A code without a layout of its own has no rows and gets an empty workbook.
bool OpenReportRows(DataModule &dm, ReportWorkflow &workflow, const SpreadsheetRequest &request,
                    ClientDataset *&rows)
{
    const int code = request.reportCode;
    rows = nullptr;
    if (code == 0)
        rows = OpenDeliveryRoute(dm, request);
    else if (code == 4)
        rows = OpenOrderListByAttendant(dm, workflow, request);
    else if (code == 8)
        rows = OpenOrderListByDate(dm, workflow, request);
    else if (IsConvenioReport(code))
        rows = OpenConvenioRows(dm, workflow, request);
    else
        return true;
    return rows != nullptr;
}

void WriteReportRows(int code, ClientDataset &rows, ProgressDisplay &progress, Workbook &sheet)
{
    if (code == 0)
        WriteDeliveryRoute(rows, progress, sheet);
    else if (code == 4)
        WriteOrderListByAttendant(rows, progress, sheet);
    else if (code == 8)
        WriteOrderListByDate(rows, progress, sheet);
    else if (code == 5 || code == 6)
        WriteStatement(rows, progress, sheet);
    else
        WriteFormulaList(rows, progress, sheet);
}

// The fresh folder of a workbook that was not written goes with it.
struct FolderOfUnwrittenFile {
    QString folder;
    bool written = false;
    ~FolderOfUnwrittenFile()
    {
        if (!written && !folder.isEmpty())
            QDir().rmdir(folder);
    }
};

// Fills and saves the workbook while the progress panel is up, each row going to the file
// as it is read; empty when there was nothing to write.
QString WriteWorkbook(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                      const SpreadsheetRequest &request)
{
    const int code = request.reportCode;
    // Whatever way the export ends, the panel goes and no filter outlives it.
    struct Cleanup {
        ProgressDisplay &progress;
        DataModule &dm;
        bool convenio;
        bool query;
        ~Cleanup()
        {
            progress.EndProgress();
            if (convenio)
                dm.FeConv.setFiltered(false);
            if (query)
                dm.SQLQuery1.close();
        }
    } cleanup{progress, dm, IsConvenioReport(code), code == 0 || code == 4 || code == 8};
    progress.ClearLog();
    progress.BeginProgress();

    ClientDataset *rows = nullptr;
    if (!OpenReportRows(dm, workflow, request, rows))
        return QString();
    if (rows)
        progress.SetRowCount(rows->recordCount());

    const QString path = request.scriptedFile.isEmpty() ? NewSpreadsheetPath(WorkbookTitle(code, workflow.ReportTitle))
                                                        : request.scriptedFile;
    FolderOfUnwrittenFile folder{request.scriptedFile.isEmpty() ? QFileInfo(path).absolutePath() : QString()};
    // A folder named for the file that does not exist yet is made, as for a PDF.
    QDir().mkpath(QFileInfo(path).absolutePath());
    Workbook sheet(path);
    if (rows)
        WriteReportRows(code, *rows, progress, sheet);
    sheet.autoFitColumns();
    sheet.save();
    folder.written = true;
    // A spreadsheet in the program's own folder holds client data: for this account alone.
    if (request.scriptedFile.isEmpty())
        MakePrivate(path);
    return path;
}

// A file name from the report's title: what a file name cannot hold becomes a hyphen.
QString FileNameFor(const QString &title)
{
    QString name;
    for (QChar c : title)
        name += c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.' ? c : u'-';
    name = name.simplified();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return (name.isEmpty() ? QStringLiteral("Planilha") : name) + QStringLiteral(".xlsx");
}

} // namespace

QString NewSpreadsheetPath(const QString &reportTitle)
{
    // A new folder straight under the temporary folder, made by this user alone (0700): a
    // shared parent folder would belong to whoever exported first.
    const QString base = QDir::tempPath();
    QTemporaryDir folder(base + QStringLiteral("/korvinet-planilha-XXXXXX"));
    if (!folder.isValid())
        throw std::runtime_error(WriteFailedMessage(base, folder.errorString()).toStdString());
    // The spreadsheet program reads the file after this program has gone on, or ended.
    folder.setAutoRemove(false);
    return folder.filePath(FileNameFor(reportTitle));
}

QString ExportToSpreadsheet(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                            const SpreadsheetRequest &request)
{
    const QString path = WriteWorkbook(dm, progress, workflow, request);
    if (path.isEmpty() || !request.scriptedFile.isEmpty())
        return path;
    if (!StartProgram(request.programPath, path)) {
        const QString program = request.programPath.isEmpty()
                                    ? QStringLiteral("Não foi possível abrir a planilha com o programa padrão.")
                                    : QStringLiteral("Não foi possível iniciar o programa ") + request.programPath + u'.';
        ShowNotice(program + u'\r' + QStringLiteral("A planilha foi gravada em ") + path
                    + QStringLiteral("; abra-a pelo programa de planilhas."));
    }
    return path;
}
