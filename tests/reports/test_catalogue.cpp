// The report catalogue: one row per report button, the reports it names are reports of the
// project, and the rows marked ready are the ones this version builds.
#include "output/reportproject.h"
#include "reports/catalogue.h"

#include <QSet>
#include <QTest>

class TestCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachButtonHasOneRowFoundByItsName()
    {
        QSet<QString> seen;
        for (const CatalogueEntry &entry : ReportCatalogue()) {
            const QString button = QString::fromLatin1(entry.button);
            QVERIFY2(!seen.contains(button), entry.button);
            seen.insert(button);
            QCOMPARE(FindCatalogueEntry(button), &entry);
        }
        // The panels' own buttons and the two hidden buttons without a function are not report buttons.
        for (const char *other : {"BitBtn4", "BitBtn13", "BotSairPainelRel", "BitBtn10", "BitBtn11", ""})
            QVERIFY2(!FindCatalogueEntry(QString::fromLatin1(other)), other);
    }

    void everyReportNamedIsAReportOfTheProject()
    {
        const ReportProject project = ReportProject::load(KORVINET_SOURCE_DIR "/output/Korvinet.rav");
        for (const CatalogueEntry &entry : ReportCatalogue()) {
            QVERIFY2((entry.report != nullptr) == (entry.output == ReportOutput::Report), entry.button);
            if (entry.report)
                QVERIFY2(project.report(QString::fromLatin1(entry.report)), entry.report);
        }
    }

    void titlesFitTheReportTitle()
    {
        // ReportWorkflow keeps 30 characters; a longer title would not match the rows it tags.
        for (const CatalogueEntry &entry : ReportCatalogue())
            if (entry.title)
                QVERIFY2(QString::fromUtf8(entry.title).size() <= 30, entry.title);
    }

    void theReadyRowsAreTheRouteAndTheOrderLists()
    {
        // This version builds the delivery route (code 1 of PainelRED) and the order lists:
        // by attendant (code 4) and by date (code 8), on PainelPeriodo.
        for (const CatalogueEntry &entry : ReportCatalogue()) {
            const bool route = entry.panel == ReportPanel::RED && entry.code == 1;
            const bool orderList = entry.panel == ReportPanel::Periodo && (entry.code == 4 || entry.code == 8);
            QVERIFY2((entry.builder == Builder::Ready) == (route || orderList), entry.button);
        }
    }
};

QTEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
