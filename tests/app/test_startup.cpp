// What start-up sets up for the whole program: Qt's own texts in Portuguese.
#include "app/startup.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QToolBar>

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The report preview is Qt's: its tool bar speaks the user's language.
    void printPreviewInPortuguese()
    {
        InstallQtTranslations(*qApp);
        QPrintPreviewDialog preview;
        QStringList texts;
        for (const QToolBar *bar : preview.findChildren<QToolBar *>())
            for (const QAction *action : bar->actions())
                if (!action->isSeparator())
                    texts << action->text();
        for (const QString english : {"Fit width", "Fit page", "Zoom out", "Zoom in", "Portrait", "Landscape",
                                      "First page", "Previous page", "Next page", "Last page", "Page setup", "Print"})
            QVERIFY2(!texts.contains(english), qPrintable(english));
        for (const QString portuguese : {"Ajustar à largura", "Reduzir", "Ampliar", "Próxima página", "Imprimir"})
            QVERIFY2(texts.contains(portuguese), qPrintable(texts.join(" | ")));
        QCOMPARE(preview.windowTitle(), QString("Visualizar impressão"));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
