#pragma once
// The engine's own windows: the output-options dialog and the report preview.
#include "output/rm.h"

// "Opções de saída": preview, printer or a PDF file.
OutputChoice AskOutput(const QString &title, const QString &pdfDisplayName);
// "Visualizar relatório": maximized, 100 %, paging and zoom, printing from it.
void ShowPreviewDialog(const RenderedReport &report, const ReportSystemSettings &settings);
