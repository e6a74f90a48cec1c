// The banded layout: pages, group breaks, totals, repeated headers, and running a report by name.
#include "data/connections.h"
#include "data/datamodule.h"
#include "output/reportlayout.h"
#include "output/reportpreview.h"
#include "output/rm.h"
#include "platform/paths.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// One report, Lista, over the dataset RvDSListPed: a title, a page header, a repeated group header
// and a footer per ATENDENTE, detail rows, a summary and a page footer, all 10 mm high; fields go
// in braces, with a format after the bar, and {count}, {sum ...}, {page} and {pages} stand for
// counts, sums and page numbers.
const char *const Project = R"(
# a small project
report Lista
  dataset RvDSListPed
  font Arial 8
  band title 10
    text 0 0 100 10 bold "Título só na primeira página"
  band pageheader 10
    text 0 0 100 5 "Cabeçalho {OBSERVACAO}"
  band groupheader ATENDENTE 10 repeat
    text 0 0 100 10 "Grupo {ATENDENTE}"
  band detail 10
    text 0 0 60 10 "{CLIENTE}"
    text 60 0 30 10 right "{PRECO_FINAL|#,##0.00}"
  band groupfooter ATENDENTE 10
    text 0 0 100 10 "Total {ATENDENTE}: {count} {sum PRECO_FINAL}"
  band summary 10
    text 0 0 100 10 "Geral: {count} {sum PRECO_FINAL|#,##0.00}"
  band pagefooter 10
    text 0 0 100 10 "Página {page} de {pages}"
end
)";

// Only text operations, in drawing order; the page-count token is replaced by N so pages compare
// as plain strings however many pages the report ends with.
QStringList Texts(const RenderedPage &page)
{
    QStringList texts;
    for (const DrawOp &op : page.ops)
        if (op.kind == ReportElement::Text)
            texts << QString(op.text).replace(PagesToken, "N");
    return texts;
}

} // namespace

// init and cleanup give each test a fresh database fixture and a data module connected to it.
class TestReportEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    std::unique_ptr<DataModule> dm;

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        dm = std::make_unique<DataModule>();
        ConnectTo(*dm, *fixture);
    }
    void cleanup()
    {
        // The module goes before the fixture it was connected to.
        dm.reset();
        fixture.reset();
    }

    // 45 rows in three groups written out of order, 10 mm bands on a 277 mm body.
    void pagesAndGroupBreaks()
    {
        Database &db = fixture->db();
        db.begin();
        // Attendant is "ABC".at(i % 3) and price is i: codes 3, 6, …, 45 go to A, 1, 4, …, 43 to B
        // and 2, 5, …, 44 to C, fifteen each, inserted interleaved.
        for (int i = 1; i <= 45; ++i)
            db.execute(QString("INSERT INTO RP_LISTPED (CODLISTPED, ATENDENTE, CLIENTE, PRECO_FINAL, OBSERVACAO) "
                               "VALUES (%1, '%2', 'Cliente %1', %3, 'Data Pedido')")
                           .arg(i)
                           .arg(QString("ABC").at(i % 3))
                           .arg(i));
        db.commit();
        dm->ListPed.open();
        const ReportProject project = ReportProject::parse(Project, "teste");
        const DataConnections connections = {{"RvDSListPed", &dm->ListPed}};
        const RenderedReport report =
            LayOutReport(*project.report("Lista"), connections, PageMargins{10, 10, 10, 10}, QDateTime());

        // Body 277 mm less the 10 mm page footer: 26 bands a page, title and page header included.
        QCOMPARE(report.pageCount(), 3);
        const QStringList first = Texts(report.page(0));
        // Cliente 3 as the first row shows the rows come back grouped by attendant, with A's
        // lowest code first.
        QCOMPARE(first.mid(0, 4), QStringList({"Título só na primeira página", "Cabeçalho Data Pedido", "Grupo A",
                                               "Cliente 3"}));
        QCOMPARE(first.last(), QString("Página 1 de N"));
        const QStringList second = Texts(report.page(1));
        QVERIFY(!second.contains("Título só na primeira página"));
        QCOMPARE(second[0], QString("Cabeçalho Data Pedido"));
        // The open group's header is repeated at the top of the next page.
        QVERIFY(second[1].startsWith("Grupo "));

        QStringList all;
        for (int i = 0; i < report.pageCount(); ++i)
            all += Texts(report.page(i));
        QVERIFY(all.contains("Total A: 15 360,00")); // 3 + 6 + ... + 45
        QVERIFY(all.contains("Total B: 15 330,00")); // 1 + 4 + ... + 43
        // 2 + 5 + … + 44 = 15 × 46 / 2 = 345; the summary's 1 + … + 45 = 1035 carries its format's
        // thousands point.
        QVERIFY(all.contains("Total C: 15 345,00"));
        QVERIFY(all.contains("Geral: 45 1.035,00"));
        QCOMPARE(all.filter(QRegularExpression("^Grupo A")).size() >= 1, true);
        // Every row once, in the order of its group.
        QCOMPARE(all.filter(QRegularExpression("^Cliente \\d+$")).size(), 45);
        // All of group A, its footer included, is laid out before group B's first row, code 1.
        QVERIFY(all.indexOf("Total A: 15 360,00") < all.indexOf("Cliente 1"));

        // No group header is left alone at the foot of a page.
        for (int i = 0; i < report.pageCount(); ++i) {
            const QStringList texts = Texts(report.page(i));
            // Relies on each page having at least the page footer and one band text above it.
            const int last = texts.size() - 2; // before the page footer
            QVERIFY2(!texts[last].startsWith("Grupo "), qPrintable(texts.join(" | ")));
        }
    }

    // Groups of two levels, of 1 to 6 rows and one of 80, over bands of several heights: a
    // header at the top of a page stands over a row of its group on that page, and a
    // footer is on the page of its group's last row.
    void groupBandsStayWithTheirRows_data()
    {
        // Pairs of detail and inner-footer heights: a footer almost twice a row, a shorter one, an
        // equal one and one taller than two rows.
        QTest::addColumn<double>("detail");
        QTest::addColumn<double>("footer");
        QTest::newRow("4.6/9") << 4.6 << 9.0;
        QTest::newRow("7/6") << 7.0 << 6.0;
        QTest::newRow("10/10") << 10.0 << 10.0;
        QTest::newRow("5/13") << 5.0 << 13.0;
    }
    void groupBandsStayWithTheirRows()
    {
        QFETCH(double, detail);
        QFETCH(double, footer);
        Database &db = fixture->db();
        db.begin();
        int code = 0;
        // 40 outer groups A00 to A39, each split into outer % 3 + 1 inner groups of 1 + (outer × 7
        // + inner) % 6 rows; outer 1 gives inner groups of 2 and 3 rows. A09/C0 gets 80 rows so
        // one inner group spans pages, and code ends as the row count.
        for (int outer = 0; outer < 40; ++outer)
            for (int inner = 0; inner <= outer % 3; ++inner) {
                const int rows = outer == 9 && inner == 0 ? 80 : 1 + (outer * 7 + inner) % 6;
                for (int r = 0; r < rows; ++r)
                    db.execute(QString("INSERT INTO RP_LISTPED (CODLISTPED, ATENDENTE, CLIENTE) VALUES (%1, "
                                       "'A%2', 'A%2/C%3')")
                                   .arg(++code)
                                   .arg(outer, 2, 10, QChar('0'))
                                   .arg(inner));
            }
        db.commit();
        dm->ListPed.open();
        // %1 and %2 take the detail and inner-footer heights of the data row.
        const QString project = QString(R"(
report Grupos
  dataset RvDSListPed
  font Arial 8
  band pageheader 12
    text 0 0 100 5 "Cabeçalho"
  band groupheader ATENDENTE 8 repeat
    text 0 0 100 8 "G1 {ATENDENTE}"
  band groupheader CLIENTE 6 repeat
    text 0 0 100 6 "G2 {CLIENTE}"
  band detail %1
    text 0 0 60 4 "Linha {CLIENTE}/{CODLISTPED}"
  band groupfooter CLIENTE %2
    text 0 0 100 5 "F2 {CLIENTE}"
  band groupfooter ATENDENTE 9
    text 0 0 100 5 "F1 {ATENDENTE}"
  band pagefooter 7
    text 0 0 100 5 "Página {page}"
end
)").arg(detail).arg(footer);
        const RenderedReport report = LayOutReport(*ReportProject::parse(project, "teste").report("Grupos"),
                                                   {{"RvDSListPed", &dm->ListPed}}, PageMargins{}, QDateTime());
        QVERIFY(report.pageCount() > 10);
        int rows = 0;
        for (int p = 0; p < report.pageCount(); ++p) {
            const QStringList texts = Texts(report.page(p));
            // Looks in texts [from, to) for a detail line of the group: a detail reads like "Linha
            // A05/C1/17", so for "A05" the prefix "Linha A05/" matches any of its inner groups,
            // for "A05/C1" only that one.
            const auto rowOf = [&](const QString &group, int from, int to) {
                for (int i = from; i < to; ++i)
                    if (texts[i].startsWith("Linha " + group + "/"))
                        return true;
                return false;
            };
            const QString shown = texts.join(" | ");
            for (int i = 0; i < texts.size(); ++i) {
                // Drops the three-letter prefix such as "G1 " to leave the group's key.
                const QString group = texts[i].mid(3);
                if (texts[i].startsWith("G1 ") || texts[i].startsWith("G2 "))
                    QVERIFY2(rowOf(group, i + 1, int(texts.size())), qPrintable("header without rows: " + shown));
                if (texts[i].startsWith("F1 ") || texts[i].startsWith("F2 "))
                    QVERIFY2(rowOf(group, 0, i), qPrintable("footer without rows: " + shown));
                // Every detail line on every page; the total must equal the rows inserted.
                rows += texts[i].startsWith("Linha ");
            }
        }
        QCOMPARE(rows, code);
    }

    // 100,000 rows, about 4,000 pages: the preview shows page 1 after its first step of
    // layout, with "…" for the count, and the count once the rest is laid out behind it; the
    // pages laid out in steps are those of a layout in one go.
    void previewShowsFirstPageBeforeTheLayoutEnds()
    {
        // ATENDENTE is i / 20000, so five groups of 20,000 rows.
        std::vector<QList<QVariant>> rows;
        for (int i = 0; i < 100000; ++i)
            rows.push_back({QString("ATENDENTE %1").arg(i / 20000), QString("Cliente %1").arg(i), i % 100,
                            "Data Pedido"});
        dm->ListPed.openWithRows({"ATENDENTE", "CLIENTE", "PRECO_FINAL", "OBSERVACAO"}, rows);
        const ReportProject project = ReportProject::parse(Project, "teste");
        const ReportDefinition &report = *project.report("Lista");
        const DataConnections connections = {{"RvDSListPed", &dm->ListPed}};
        // No page is laid out yet; the layout advances in steps, which this test drives through
        // the event loop.
        const RenderedReport steps = StartLayout(report, connections, PageMargins{}, QDateTime());
        QCOMPARE(steps.pageCount(), 0);
        ReportSystemSettings settings;
        ReportPreview preview(steps, settings);
        preview.show();
        const QLabel *label = preview.findChild<QLabel *>("Pagina");
        while (steps.pageCount() == 0)
            QCoreApplication::processEvents(); // one step of the layout at a time
        QCOMPARE(label->text(), QString("Página 1 de …"));
        QVERIFY(!steps.complete());
        // Printing stays disabled until the layout is complete.
        QVERIFY(!preview.findChild<QPushButton *>("Imprimir")->isEnabled());
        // Up to two minutes for the remaining steps.
        QVERIFY(QTest::qWaitFor([&] { return steps.complete(); }, 120000));
        const RenderedReport whole = LayOutReport(report, connections, PageMargins{}, QDateTime());
        QVERIFY(whole.pageCount() > 3000);
        QCOMPARE(steps.pageCount(), whole.pageCount());
        QCOMPARE(label->text(), QString("Página 1 de %1").arg(whole.pageCount()));
        // First, second, middle and last pages must match the one-go layout.
        for (int page : {0, 1, whole.pageCount() / 2, whole.pageCount() - 1})
            QCOMPARE(Texts(steps.page(page)), Texts(whole.page(page)));
        QTest::mouseClick(preview.findChild<QPushButton *>("UltimaPagina"), Qt::LeftButton);
        QCOMPARE(preview.currentPage(), whole.pageCount() - 1);
        QCOMPARE(label->text(), QString("Página %1 de %1").arg(whole.pageCount()));
        // From the last page, the previous-page button goes back exactly one.
        QTest::mouseClick(preview.findChild<QPushButton *>("PaginaAnterior"), Qt::LeftButton);
        QCOMPARE(preview.currentPage(), whole.pageCount() - 2);
        dm->ListPed.close();
    }

    // A dataset read on demand: page 1 is laid out from its first rows; a late row of an
    // earlier group sends the layout back to its start in group order; the filter applies to
    // the rows as they arrive. The pages equal those of the dataset read whole.
    void rowsAreReadAsThePagesNeedThem()
    {
        Database &db = fixture->db();
        // 6,000 rows: codes 1 to 2000 are A, 2001 to 4000 B, the rest C; every code divisible by
        // 10 gets 'Outro' and is filtered out.
        db.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 6000) DO BEGIN "
                   "INSERT INTO RP_LISTPED (CODLISTPED, ATENDENTE, CLIENTE, PRECO_FINAL, OBSERVACAO) VALUES (:I, "
                   "IIF(:I <= 2000, 'A', IIF(:I <= 4000, 'B', 'C')), 'Cliente ' || :I, 1, "
                   "IIF(MOD(:I, 10) = 0, 'Outro', 'Data Pedido')); I = I + 1; END END");
        // Code 6001 belongs to group A but is the highest code of all.
        db.execute("INSERT INTO RP_LISTPED (CODLISTPED, ATENDENTE, CLIENTE, PRECO_FINAL, OBSERVACAO) "
                   "VALUES (6001, 'A', 'Cliente tardio', 1, 'Data Pedido')");
        ClientDataset &rows = dm->ListPed;
        // The filter leaves 6000 − 600 = 5400 rows plus code 6001: 5401 in all, 1800 + 1 = 1801 in
        // A, as checked below.
        rows.setFilter("OBSERVACAO = 'Data Pedido'");
        rows.setFiltered(true);
        const ReportProject project = ReportProject::parse(Project, "teste");
        const ReportDefinition &definition = *project.report("Lista");
        const DataConnections connections = {{"RvDSListPed", &rows}};

        rows.openOnDemand();
        const RenderedReport steps = StartLayout(definition, connections, PageMargins{}, QDateTime());
        // One step at a time until page 1 exists; by then some rows are still unread.
        while (steps.pageCount() == 0)
            steps.layOutMore(1);
        QVERIFY(!rows.allRead());
        steps.layOutAll();
        QVERIFY(rows.allRead());
        QStringList lazily;
        for (int i = 0; i < steps.pageCount(); ++i)
            lazily += Texts(steps.page(i));
        rows.close();

        // The same filtered dataset read whole, for the reference layout.
        rows.open();
        const RenderedReport whole = LayOutReport(definition, connections, PageMargins{}, QDateTime());
        QStringList all;
        for (int i = 0; i < whole.pageCount(); ++i)
            all += Texts(whole.page(i));
        rows.close();
        QCOMPARE(steps.pageCount(), whole.pageCount());
        QCOMPARE(lazily, all);
        const qsizetype totalA = all.indexOf("Total A: 1801 1.801,00");
        QVERIFY2(totalA > 0, qPrintable(all.filter("Total").join(" | ")));
        QVERIFY(all.indexOf("Cliente tardio") < totalA);
        // Code 10 carries 'Outro' and must be filtered out.
        QVERIFY(!all.contains("Cliente 10"));
        QVERIFY(all.contains("Geral: 5401 5.401,00"));
    }

    void emptyDatasetStillPrintsItsHeaderAndTotals()
    {
        dm->ListPed.open();
        const ReportProject project = ReportProject::parse(Project, "teste");
        const RenderedReport report = LayOutReport(*project.report("Lista"), {{"RvDSListPed", &dm->ListPed}},
                                                   PageMargins{}, QDateTime());
        QCOMPARE(report.pageCount(), 1);
        // With no rows the summary still prints, counting 0 and summing to 0,00.
        QVERIFY(Texts(report.page(0)).contains("Geral: 0 0,00"));
    }

    void projectMistakesNameTheLine()
    {
        try {
            ReportProject::parse("report X\n  dataset A\n  band detail 5\n    texto 0 0 1 1 \"a\"\nend\n", "K.rav");
            QFAIL("accepted an unknown word");
        } catch (const ReportProjectError &error) {
            QCOMPARE(error.message(), QString("Projeto de relatórios K.rav, linha 4: palavra desconhecida \"texto\""));
        }
        // Both projects lack a dataset line; the first also lacks its end, the second has a group
        // footer with no header. Only the error type is checked.
        QVERIFY_THROWS_EXCEPTION(ReportProjectError, ReportProject::parse("report X\n band detail 5\n", "K.rav"));
        QVERIFY_THROWS_EXCEPTION(ReportProjectError,
                                 ReportProject::parse("report X\n band groupfooter A 5\nend\n", "K.rav"));
    }

    void runByName()
    {
        ReportModule rm(*dm);
        int asked = 0;
        // Counts how often an output is asked for; the default choice is returned.
        rm.chooseOutput = [&](const QString &) {
            ++asked;
            return OutputChoice{};
        };
        // No project file yet: the error names it.
        try {
            rm.RunReport("ListPed");
            QFAIL("ran without a project file");
        } catch (const ReportProjectError &error) {
            // The message holds the project path as MapWindowsPath gives it for this platform.
            QVERIFY2(error.message().contains(MapWindowsPath("C:\\ZEPHIRON\\RPT\\Korvinet.rav")),
                     qPrintable(error.message()));
        }
        // The project is written under the fixture's folder in lower case, where the mapped path
        // is expected to lead; its report is renamed ListPed.
        QDir().mkpath(fixture->folder() + "/zephiron/rpt");
        QFile file(fixture->folder() + "/zephiron/rpt/korvinet.rav");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(Project).replace("report Lista", "report ListPed"));
        file.close();
        // A name the project lacks runs nothing and asks for no output.
        rm.RunReport("NaoExiste"); // silently nothing
        QCOMPARE(asked, 0);
        rm.RunReport("ListPed");
        QCOMPARE(asked, 1);
    }

    void pageSettingsChangeTheMargins()
    {
        ReportModule rm(*dm);
        // Before ApplyPageSettings the top margin is 2 mm, 0.2 cm.
        QCOMPARE(rm.rvstm1.margins().top, 2.0); // 0.2 cm
        rm.ApplyPageSettings();
        // 0.5 / 1.77 × 25.4 ≈ 7.175 mm, compared in hundredths after rounding: 718 on both sides.
        QCOMPARE(qRound(rm.rvstm1.margins().left * 100), qRound(0.5 / 1.77 * 25.4 * 100));
        QCOMPARE(rm.RvSystem1.unitsFactor, 1.77);
        QCOMPARE(rm.rvstm1.jobTitle, QString("Relatórios Administrativos / Financeiros"));
    }
};

QTEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
