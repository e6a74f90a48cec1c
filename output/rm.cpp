/*
 * Holds the one report module, which maps the connection names of report templates to the data
 * module's datasets. It loads the report project on first use and sends a report to the output the
 * user chooses. CreateRM must run before RM(), which dereferences the instance; DestroyRM ends it.
 * StartLayout opens the datasets a report reads and begins its layout. RunReport asks for the
 * output through chooseOutput, then previews, prints or writes a PDF.
 */
#include "output/rm.h"

#include "output/outputdialogs.h"
#include "output/reportpainter.h"
#include "platform/clock.h"
#include "platform/installed.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <memory>

namespace {

// Set by CreateRM and reset by DestroyRM; RM() is usable only in between.
std::unique_ptr<ReportModule> instance;

// The user's own project at C:\ZEPHIRON\RPT\; until there is one, an installed program uses
// the copy it came with. With neither, the error names the user's path.
QString ProjectPath(const QString &windowsPath)
{
    const QString own = MapWindowsPath(windowsPath);
    // Only the file name after the last backslash is looked for in the installed data folder.
    const QString installed = InstalledDataFolder() + windowsPath.section(u'\\', -1);
    // The installed copy wins only when the user's file is missing and the copy exists.
    return !QFileInfo::exists(own) && QFileInfo::exists(installed) ? installed : own;
}

} // namespace

ReportModule &RM()
{
    return *instance;
}

void CreateRM()
{
    instance = std::make_unique<ReportModule>(DM());
}

void DestroyRM()
{
    instance.reset();
}

PageMargins ReportSystemSettings::margins() const
{
    // Margins are in unitsFactor units per inch: 0.5 with unitsFactor 1.77 gives 0.5 / 1.77 × 25.4
    // ≈ 7.18 mm.
    const auto mm = [this](double value) { return value / unitsFactor * 25.4; };
    return {mm(marginLeft), mm(marginTop), mm(marginRight), mm(marginBottom)};
}

namespace {

// The connections that the report's texts name, as in "{RvDSPeriodo.DATAINICIAL}".
QStringList ConnectionsNamedIn(const ReportDefinition &report)
{
    // Captures the word between a brace and the first dot: "{A.B}" gives A.
    static const QRegularExpression named(QStringLiteral("\\{(\\w+)\\."));
    QStringList names;
    for (const ReportBand &band : report.bands)
        for (const ReportElement &element : band.elements)
            for (const QRegularExpressionMatch &match : named.globalMatch(element.text))
                names << match.captured(1);
    // Chart limits are CONNECTION.COLUMN, so their connection part is counted too.
    for (const ReportBand &band : report.bands)
        for (const ReportElement &element : band.elements)
            for (const QString &limit : element.chart.limits)
                names << limit.section(u'.', 0, 0);
    names.removeDuplicates();
    return names;
}

} // namespace

ReportModule::ReportModule(DataModule &dm)
{
    RvSystem1.landscape = true;
    RvSystem1.unitsFactor = 1;
    rpdf1 = {QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf"), true, false, 90, 300, QStringLiteral("WinAnsi")};
    rvrndrtf1 = {QStringLiteral("Rich Text Format (RTF)"), QStringLiteral("*.rtf"), false, false, 90, 300, QString()};
    // RvDSPeriodo and RvDSParamEsp both lead to dm.ParamEsp; the names are those used in report
    // templates.
    connections = {
        {QStringLiteral("RvDSListEntr"), &dm.ListEntr},     {QStringLiteral("RvDSFeConv"), &dm.FeConv},
        {QStringLiteral("RvDSPeriodo"), &dm.ParamEsp},      {QStringLiteral("RvDSListPed"), &dm.ListPed},
        {QStringLiteral("RvDSComponI"), &dm.ComponI},       {QStringLiteral("RvDSDadosGer"), &dm.DadosGer},
        {QStringLiteral("RvDSIndicacoes"), &dm.Indicacoes}, {QStringLiteral("RvDsSugest"), &dm.Sugest},
        {QStringLiteral("RvDsMCaixaFP"), &dm.MCaixaPorFP},  {QStringLiteral("RvDSClientesI"), &dm.Clientes},
        {QStringLiteral("RvDSParamEsp"), &dm.ParamEsp},     {QStringLiteral("RvDvTabVend"), &dm.TabVend},
        {QStringLiteral("RvDvRelComis"), &dm.RelComis},     {QStringLiteral("RvDsSugestPeriodo"), &dm.SugestPeriodo},
        {QStringLiteral("RvDSCurvABC"), &dm.CurvAbc},       {QStringLiteral("RvDvTicketGeral"), &dm.TicketGeral},
        {QStringLiteral("RvDvTicketAtend"), &dm.TicketAtend},
    };
    // Kept as members and called by RunReport for the output choice and the preview.
    chooseOutput = [this](const QString &) { return AskOutput(rvstm1.optionsTitle, rpdf1.displayName); };
    showPreview = [this](const RenderedReport &report) { ShowPreviewDialog(report, rvstm1); };
}

void ReportModule::ApplyPageSettings()
{
    // Both settings objects get the same values; marginRight keeps its value.
    for (ReportSystemSettings *system : {&rvstm1, &RvSystem1}) {
        system->marginBottom = 0.25;
        system->marginLeft = 0.5;
        system->marginTop = 0.5;
        system->unitsFactor = 1.77;
        system->copies = 1;
        system->previewMaximized = true;
    }
}

const ReportProject &ReportModule::project()
{
    // Loaded on first use and kept; a load that throws leaves project_ unset, so the next call
    // tries again.
    if (!project_)
        project_ = ReportProject::load(ProjectPath(rvpjKorvinet));
    return *project_;
}

RenderedReport ReportModule::LayOut(const QString &name)
{
    const RenderedReport report = StartLayout(name);
    // The whole report is laid out before it is returned.
    report.layOutAll();
    return report;
}

RenderedReport ReportModule::StartLayout(const QString &name)
{
    const ReportDefinition *report = project().report(name);
    // An unknown name gives an empty report.
    if (!report)
        return RenderedReport();
    // Datasets the engine reads but nobody opened are opened, as the engine would: a
    // builder may have closed the user's period that the heading prints.
    QStringList opened{report->dataset};
    for (const ReportLink &link : report->links)
        opened << link.connection;
    opened << ConnectionsNamedIn(*report);
    // One of rows the program computes has no statement: until a build fills it, it is empty.
    for (const QString &name : opened)
        if (ClientDataset *dataset = const_cast<ClientDataset *>(connections.value(name));
            dataset && !dataset->active() && !dataset->commandText().isEmpty())
            dataset->open();
    // The layout starts with the module's margins and the current time.
    return ::StartLayout(*report, connections, rvstm1.margins(), Now());
}

void ReportModule::RunReport(const QString &name)
{
    // An unknown report does nothing and no output is asked for.
    if (!project().report(name))
        return;
    // Laid out only once the output is chosen, so that the preview shows its first page at
    // once; a mistake in the report's templates is still raised before the choice.
    const RenderedReport report = StartLayout(name);
    const OutputChoice choice = chooseOutput(name);
    switch (choice.kind) {
    case OutputChoice::Cancel:
        return;
    case OutputChoice::Preview:
        showPreview(report);
        return;
    case OutputChoice::Printer:
        Print(report);
        return;
    case OutputChoice::PdfFile:
        // The PDF gets the print job's title.
        WriteReportPdf(report, choice.path, rvstm1.jobTitle);
        return;
    }
}

void ReportModule::Print(const RenderedReport &report)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(rvstm1.jobTitle);
    printer.setCopyCount(rvstm1.copies);
    // With printerPdfPath set, printing goes to that PDF file and needs no installed printer.
    if (!printerPdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printerPdfPath);
    } else if (QPrinterInfo::availablePrinters().isEmpty()) {
        throw std::runtime_error("Nenhuma impressora está instalada neste computador.");
    }
    // The page layout is set before begin, so it applies from the first page.
    SetUpPage(report, printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão.");
    PaintReport(report, printer, painter);
    painter.end();
}
