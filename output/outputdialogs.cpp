/*
 * Builds and runs the two modal output dialogs, each parented to the active window. AskOutput
 * turns the user's pick into an OutputChoice, carrying the PDF path only for the file option;
 * ShowPreviewDialog shows a laid-out report in ReportPreview and passes on any failure the preview
 * recorded.
 */
#include "output/outputdialogs.h"

#include "output/reportpreview.h"
#include "platform/paths.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

OutputChoice AskOutput(const QString &title, const QString &pdfDisplayName)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("OpcoesDeSaida"));
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *preview = new QRadioButton(QStringLiteral("Visualizar na tela"), &dialog);
    auto *printer = new QRadioButton(QStringLiteral("Impressora"), &dialog);
    auto *file = new QRadioButton(QStringLiteral("Arquivo: ") + pdfDisplayName, &dialog);
    preview->setChecked(true);
    // The path starts as relatorio.pdf in the home folder; it and the browse button stay disabled
    // until the file option is picked, through the toggled connections below.
    auto *path = new QLineEdit(QDir::home().filePath(QStringLiteral("relatorio.pdf")), &dialog);
    auto *browse = new QPushButton(QStringLiteral("..."), &dialog);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(path);
    fileRow->addWidget(browse);
    path->setEnabled(false);
    browse->setEnabled(false);
    QObject::connect(file, &QRadioButton::toggled, path, &QWidget::setEnabled);
    QObject::connect(file, &QRadioButton::toggled, browse, &QWidget::setEnabled);
    // Captured by reference, which holds because the lambda runs only inside exec(). A cancelled
    // file chooser returns an empty name and leaves the path as it was.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen = QFileDialog::getSaveFileName(&dialog, title, path->text(), QStringLiteral("PDF (*.pdf)"));
        if (!chosen.isEmpty())
            path->setText(chosen);
    });
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(preview);
    layout->addWidget(printer);
    layout->addWidget(file);
    layout->addLayout(fileRow);
    layout->addWidget(buttons);
    // Cancel or closing the window gives a default-constructed OutputChoice.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Preview starts checked and the radio buttons share a parent, so they exclude each other:
    // whatever is neither printer nor file is the preview.
    if (printer->isChecked())
        return {OutputChoice::Printer, QString()};
    if (file->isChecked())
        return {OutputChoice::PdfFile, path->text()};
    return {OutputChoice::Preview, QString()};
}

void ShowPreviewDialog(const RenderedReport &report, const ReportSystemSettings &settings)
{
    ReportPreview dialog(report, settings, QApplication::activeWindow());
    dialog.resize(settings.previewWidth, 600);
    if (settings.previewMaximized)
        dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
    // The preview's failure is raised only after the dialog has closed, so the caller handles it
    // like any other report error.
    if (dialog.failure())
        std::rethrow_exception(dialog.failure());
}
