#pragma once
// The report-engine module RM: the report systems and their settings, the report
// project, the PDF renderer and the named data connections that expose the data
// module's datasets to the layouts. RunReport runs a report by name.
#include "data/datamodule.h"
#include "output/reportlayout.h"
#include "output/reportproject.h"

#include <functional>
#include <optional>

struct ReportSystemSettings {
    QString optionsTitle = QStringLiteral("Opções de saída");
    QString statusTitle = QStringLiteral("Estatus do relatório");
    QString previewTitle = QStringLiteral("Visualizar relatório");
    QString fileStatus = QStringLiteral("Gerando pág.  %p");
    QString printingStatus = QStringLiteral("Imprimindo página %p");
    QString jobTitle = QStringLiteral("Relatórios Administrativos / Financeiros");
    int previewWidth = 800;
    bool previewMaximized = true;
    int zoom = 100;
    double marginBottom = 0.2, marginLeft = 0.5, marginRight = 0.5, marginTop = 0.2;
    int scaleX = 100, scaleY = 100;
    double unitsFactor = 2.54; // units per inch: 2.54 is centimetres
    int copies = 1;
    bool landscape = false;

    // The margins in millimetres: a margin is given in units of 1/unitsFactor inch.
    PageMargins margins() const;
};

struct RendererSettings {
    QString displayName;
    QString filePattern;
    bool active = true;
    bool embedFonts = false;
    int imageQuality = 90;
    int metafileResolution = 300;
    QString fontEncoding;
};

// How the output-options dialog was answered.
struct OutputChoice {
    enum Kind { Cancel, Preview, Printer, PdfFile } kind = Cancel;
    QString path; // the PDF file
};

class ReportModule {
public:
    explicit ReportModule(DataModule &dm);

    ReportSystemSettings rvstm1;
    ReportSystemSettings RvSystem1;
    RendererSettings rpdf1;
    RendererSettings rvrndrtf1;
    QString rvpjKorvinet = QStringLiteral("C:\\ZEPHIRON\\RPT\\Korvinet.rav");
    DataConnections connections;

    // Margins 0.25 bottom, 0.5 left and top, units factor 1.77, one copy, preview maximized.
    void ApplyPageSettings();

    // Runs the named report: the output-options dialog, then the preview, the printer or a
    // PDF file. A name the project does not contain runs nothing. The project file is read
    // on first use; a missing or unreadable file raises an error that names it.
    void RunReport(const QString &name);

    // Seams for scripted runs and tests; the defaults are the dialogs. The preview is given
    // the report still being laid out: it shows the first page at once and lays out the
    // rest while the user reads (RenderedReport::layOutMore, layOutAll).
    std::function<OutputChoice(const QString &report)> chooseOutput;
    std::function<void(const RenderedReport &)> showPreview;
    // When set, printer output is written to this PDF file instead.
    QString printerPdfPath;

    const ReportProject &project();
    // The report laid out with the current data, as RunReport would show it.
    RenderedReport LayOut(const QString &name);
    // The same, to be laid out in steps (RenderedReport::layOutMore): its templates are
    // checked, its datasets opened, no page laid out yet.
    RenderedReport StartLayout(const QString &name);

private:
    void Print(const RenderedReport &report);
    std::optional<ReportProject> project_;
};

ReportModule &RM();
void CreateRM();
void DestroyRM();
