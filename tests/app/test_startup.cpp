// What start-up sets up for the whole program: Qt's own texts in Portuguese, and the report
// preview's controls in Portuguese.
#include "app/startup.h"
#include "output/reportpreview.h"
#include "output/rm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The report preview is the engine's own: its controls speak the user's language.
    void printPreviewInPortuguese()
    {
        InstallQtTranslations(*qApp);
        RenderedReport report;
        report.paper = QSizeF(297, 210);
        report.addPage(RenderedPage());
        report.addPage(RenderedPage());
        ReportSystemSettings settings;
        ReportPreview preview(report, settings);
        QStringList texts;
        for (const QPushButton *button : preview.findChildren<QPushButton *>())
            texts << button->text();
        for (const QString english : {"First page", "Previous page", "Next page", "Last page", "Print", "Close"})
            QVERIFY2(!texts.contains(english), qPrintable(english));
        for (const QString portuguese :
             {"Primeira página", "Página anterior", "Próxima página", "Última página", "Imprimir", "Fechar"})
            QVERIFY2(texts.contains(portuguese), qPrintable(texts.join(" | ")));
        QCOMPARE(preview.findChild<QLabel *>("Pagina")->text(), QString("Página 1 de 2"));
        QCOMPARE(preview.findChild<QComboBox *>("Zoom")->currentText(), QString("100 %"));
        QCOMPARE(preview.windowTitle(), QString("Visualizar relatório"));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
