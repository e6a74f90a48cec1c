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

    void theReadyRowsAreTheBuiltReports()
    {
        // This version builds the delivery route (code 1), the order lists (codes 4 and 8), the convênio
        // statements (2, 3, 5, 6), the continuous-use lists (7, 72) with their file ("Excel"), the purchase
        // suggestion with its file, the ABC curve (code 1 of PainelPeriodo3), the referrals (11), the cash
        // movement (2), the average ticket (3), the commissions (12), the
        // inactive clients and the settlement history viewer.
        QStringList ready;
        for (const CatalogueEntry &entry : ReportCatalogue())
            if (entry.builder == Builder::Ready)
                ready << QString("%1:%2").arg(entry.button).arg(entry.code);
        ready.sort();
        QStringList built{"BitBtn1:1", "BitBtn6:4", "btn1:4", "btn2:4", "btn3:4", "btn4:4", "btn5:4", "btn6:4", "btn7:4", "BitBtn3:8",
                          "BitBtn2:7", "BitBtn34:72", "BitBtn35:0", "BitBtn7:5", "BitBtn9:6", "btn8:2", "btn9:3", "BitBtn19:11", "BitBtn25:2", "BitBtn26:3",
                          "BitBtn20:0", "BitBtn24:0", "BitBtn12:1", "BitBtn27:12", "BitBtn29:1", "BitBtn15:0"};
        built.sort();
        QCOMPARE(ready, built);
    }
};

QTEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
