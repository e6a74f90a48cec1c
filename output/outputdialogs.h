#pragma once
// The engine's own windows: the output-options dialog and the report preview.
#include "output/rm.h"

// "Opções de saída": preview, printer or a PDF file.
OutputChoice AskOutput(const QString &title, const QString &pdfDisplayName);
// "Visualizar relatório" (ReportPreview): maximized, 100 %, paging and zoom, printing from
// it; a report still being laid out shows its first page at once.
void ShowPreviewDialog(const RenderedReport &report, const ReportSystemSettings &settings);
