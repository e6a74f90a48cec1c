// Measures a long "ListPed" from rows made up in memory (no database reads): the layout's
// peak memory with its pages in the page store, or decoded and all kept as the old layout
// kept them (objects), the first page's time when laid out in steps, and the PDF's bytes,
// pages a second and the memory its writing adds. Prints one line of figures.
//
//   korvinet-measure-pages ROWS store|objects [PDF]
#include "data/datamodule.h"
#include "output/reportpainter.h"
#include "output/reportproject.h"
#include "platform/answering.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Returns the kB figure of one field of the process's status file, such as "VmRSS:", or -1 when
// the file cannot be opened or has no such field, so the figures exist only on Linux.
long StatusKb(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Writing 5 to clear_refs makes the Linux kernel reset the peak resident size (VmHWM) to the
// current one, so a later VmHWM read covers only the work after the reset; if the file won't open,
// the peak covers the whole run.
void ResetPeak()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Builds count rows in the column order given to ListPed. Row i gets attendant i*7/count, so the
// runs are contiguous: with 700 rows, rows 0-99 get the first name and 600-699 the last. With
// count 0 no row is made and no division runs.
std::vector<QList<QVariant>> OrderRows(int count)
{
    std::vector<QList<QVariant>> rows;
    rows.reserve(size_t(count));
    const QStringList attendants{"ANA PAULA", "BRUNO", "CARLA", "DIEGO", "ELAINE", "FABIO", "GERENTE"};
    for (int i = 0; i < count; ++i) {
        // Totals cycle over 50 to 449; the discount is a tenth of the total, the final and
        // remaining prices nine tenths.
        const double total = 50 + i % 400;
        rows.push_back({attendants[i * qsizetype(attendants.size()) / count], QDate(2026, 1, 1).addDays(i % 365),
                        QStringLiteral("%1").arg(1 + i % 3, 2, 10, QChar('0')), i + 1,
                        QStringLiteral("CLIENTE DE TESTE NÚMERO %1").arg(i % 50000), 1 + i % 4, total, total * 0.1,
                        total * 0.9, 0.0, total * 0.9, QStringLiteral("Data Pedido")});
    }
    return rows;
}

// The longest time between two calls of KeepAnswering.
struct Pauses {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    void start()
    {
        clock.start();
        last = longest = 0;
    }
    void tick()
    {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    // Counts the stretch from the last call to now as well, so a long tail after the final
    // KeepAnswering call also shows.
    qint64 end()
    {
        tick();
        return longest;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exits with 2 without a row count and a mode; the PDF path is optional.
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: korvinet-measure-pages LINHAS store|objects [PDF]\n");
        return 2;
    }
    const int count = args[1].toInt();
    const bool objects = args[2] == "objects";
    DataModule dm; // never connected: the rows are made here
    dm.ListPed.openWithRows({"ATENDENTE", "DATAPEDIDO", "ESTACAO", "NPEDIDO", "CLIENTE", "QDE_FORMULAS", "PRECO_TOTAL",
                             "DESCONTO", "PRECO_FINAL", "SINAL", "VALORRESTANTE", "OBSERVACAO"},
                            OrderRows(count));
    dm.DadosGer.openWithRows({"FARMACIA", "ENDERECO", "NUMERO", "CIDADE", "ESTADO", "CGC", "TELEFONE"},
                             {{"Farmácia Fórmula Viva", "Rua das Flores", "120", "Curitiba", "PR",
                               "12.345.678/0001-95", "(41) 3333-4444"}});
    const ReportProject project = ReportProject::load(QStringLiteral(KORVINET_SOURCE_DIR "/output/Korvinet.rav"));
    // The project must define ListPed; the returned pointer is used without a check.
    const ReportDefinition &report = *project.report("ListPed");
    const DataConnections connections{{"RvDSListPed", &dm.ListPed}, {"RvDSDadosGer", &dm.DadosGer},
                                      {"RvDSPeriodo", &dm.ParamEsp}};
    Pauses pauses;
    // Each KeepAnswering call ticks the tracker, so its longest gap is the longest stretch of work
    // without one.
    SetKeepAnswering([&pauses] { pauses.tick(); });

    // The first page of a layout in steps, as the preview asks for it.
    QElapsedTimer clock;
    clock.start();
    {
        // The stepwise layout lives only in this block and is gone before the memory figures below
        // are taken.
        const RenderedReport steps = StartLayout(report, connections, PageMargins{}, QDateTime::currentDateTime());
        // Passes 20 to layOutMore each round until a page exists or layOutMore returns true; the
        // loop body is empty.
        while (steps.pageCount() == 0 && !steps.layOutMore(20)) {
        }
    }
    const qint64 firstPageMs = clock.elapsed();

    // Resident size with the rows built, the baseline the layout peak is measured from.
    const long rowsKb = StatusKb("VmRSS:");
    ResetPeak();
    clock.restart();
    pauses.start();
    const RenderedReport laidOut = LayOutReport(report, connections, PageMargins{}, QDateTime::currentDateTime());
    const qint64 layoutMs = clock.elapsed();
    const qint64 layoutPause = pauses.end();
    std::vector<RenderedPage> kept;
    // In objects mode every page returned by page(i) is held in kept while the peak is read.
    if (objects)
        for (int i = 0; i < laidOut.pageCount(); ++i)
            kept.push_back(laidOut.page(i));
    const long peakKb = StatusKb("VmHWM:");
    std::printf("rows %d pages %d: layout %lld ms (longest pause %lld ms), first page %lld ms; memory %ld MB with the "
                "rows, layout peak +%ld MB (%s); store %.1f MB, %.0f bytes a page\n",
                count, laidOut.pageCount(), layoutMs, layoutPause, firstPageMs, rowsKb / 1024,
                (peakKb - rowsKb) / 1024, objects ? "every page kept as objects" : "page store",
                laidOut.storedBytes() / 1e6, double(laidOut.storedBytes()) / laidOut.pageCount());
    if (args.size() > 3) {
        // The kept pages are dropped first, so the PDF's baseline and peak measure only the
        // writing.
        kept.clear();
        const long beforeKb = StatusKb("VmRSS:");
        ResetPeak();
        clock.restart();
        pauses.start();
        WriteReportPdf(laidOut, args[3], "Lista");
        const qint64 pdfMs = clock.elapsed();
        const qint64 pdfPause = pauses.end();
        const long pdfPeakKb = StatusKb("VmHWM:") - beforeKb;
        const qint64 bytes = QFileInfo(args[3]).size();
        // max(1, pdfMs) keeps pages a second finite when writing takes under a millisecond; 500
        // pages in 250 ms give 2000 pages/s and 0.50 ms a page.
        std::printf("PDF: %lld ms, %.0f pages/s, %.2f ms a page, %.0f bytes a page (longest pause %lld ms), "
                    "memory peak +%.1f MB\n",
                    pdfMs, laidOut.pageCount() * 1000.0 / std::max<qint64>(1, pdfMs),
                    double(pdfMs) / laidOut.pageCount(), double(bytes) / laidOut.pageCount(), pdfPause,
                    pdfPeakKb / 1024.0);
    }
    return 0;
}
