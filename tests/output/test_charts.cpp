// Charts of a report's rows: the figures the engine keeps for each chart equal the rows (class
// boundaries, a tie, negative values, a single bar, an average over one order), no rows draw
// no chart, and a PDF holds the chart as vector drawing with its labels.
#include "data/database.h"
#include "output/reportchart.h"
#include "output/reportlayout.h"
#include "output/reportpainter.h"
#include "tests/support/pdf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Four reports share a detail band over Rows and differ in the summary's chart: a Pareto with
// class limits read from the Limites row, bars shown as shares, tickets averaged over PEDIDOS with
// bars of 2 or fewer orders marked, and bars drawn from the Outras connection as percents with
// FORMULAS as their count.
const char *const Project = R"(
report Abc
  dataset Rows
  band detail 5
    text 0 0 60 5 "{NOME}"
  band summary 180
    text 0 0 100 5 "Total: {sum VALOR|#,##0.00}"
    chart 0 10 195 160 pareto value=VALOR class=CLASSE limits=Limites.GRUPOA,Limites.GRUPOB items=Matérias-primas values=Margem "{NOME}" "Curva ABC"
end
report Barras
  dataset Rows
  band detail 5
    text 0 0 60 5 "{NOME}"
  band summary 100
    chart 0 10 195 80 bars value=VALOR share "{NOME}" "Por forma de pagamento"
end
report Ticket
  dataset Rows
  band detail 5
    text 0 0 60 5 "{NOME}"
  band summary 100
    chart 0 10 195 80 bars value=VALOR count=PEDIDOS mean few=2 noun=pedido/pedidos "[{NOME}]" "Ticket por atendente"
end
report Linhas
  dataset Rows
  band detail 5
    text 0 0 60 5 "{NOME}"
  band summary 100
    chart 0 10 195 80 bars rows=Outras value=PCT count=FORMULAS percent "{VENDEDOR}" "Abaixo do custo"
end
)";

// Fills NOME, VALOR, CLASSE and PEDIDOS, in that order.
struct FixtureRow {
    QString name;
    double value;
    QString group;
    int orders;
};

// Gathers the text of every Text operation on every page, in page order, so a test can find a
// label anywhere in the report.
QStringList Texts(const RenderedReport &report)
{
    QStringList texts;
    for (int i = 0; i < report.pageCount(); ++i)
        for (const DrawOp &op : report.page(i).ops)
            if (op.kind == ReportElement::Text)
                texts << op.text;
    return texts;
}

} // namespace

// Lets the fixture vector pass through a QTest data column.
Q_DECLARE_METATYPE(std::vector<FixtureRow>)

class TestCharts : public QObject {
    Q_OBJECT

    Database db{"charts"};
    // Both datasets live as long as the test object and are reopened with new rows on each layout.
    ClientDataset rows{"Rows", db};
    ClientDataset limits{"Limites", db};
    ReportProject project = ReportProject::parse(Project, "teste");

    // Replaces Rows with the fixture and Limites with one row of 70 and 90, then lays the named
    // report out with a default QDateTime.
    RenderedReport layOut(const QString &name, const std::vector<FixtureRow> &fixture)
    {
        std::vector<QList<QVariant>> values;
        for (const FixtureRow &r : fixture)
            values.push_back({r.name, r.value, r.group, r.orders});
        rows.openWithRows({"NOME", "VALOR", "CLASSE", "PEDIDOS"}, values);
        limits.openWithRows({"GRUPOA", "GRUPOB"}, {{70, 90}});
        return LayOutReport(*project.report(name), {{"Rows", &rows}, {"Limites", &limits}}, PageMargins{}, QDateTime());
    }

    // Writes each bar as label=value with arg's default number form, e.g. 1234.56 or -20, so order
    // and values compare as one list.
    static QStringList Labels(const ChartData &chart)
    {
        QStringList labels;
        for (const ChartBar &bar : chart.bars)
            labels << QStringLiteral("%1=%2").arg(bar.label).arg(bar.value);
        return labels;
    }

private Q_SLOTS:
    // Classes as the rows give them, a tie kept in row order, a negative margin last: the
    // running share passes 100 % and comes back to it, as the figures do.
    void paretoFollowsTheRows()
    {
        // Bars come largest first; the two 100s keep row order, M3 before M4, and the negative M5
        // goes last.
        const RenderedReport report = layOut("Abc", {{"M3", 100, "B", 0},
                                                     {"M1", 500, "A", 0},
                                                     {"M5", -20, "C", 0},
                                                     {"M2", 300, "A", 0},
                                                     {"M4", 100, "B", 0},
                                                     {"M6", 20, "C", 0}});
        QCOMPARE(report.charts().size(), size_t(1));
        const ChartData chart = report.charts().front();
        QCOMPARE(Labels(chart), (QStringList{"M1=500", "M2=300", "M3=100", "M4=100", "M6=20", "M5=-20"}));
        // The total is the plain sum, the -20 included: 500 + 300 + 100 + 100 + 20 - 20 = 1000.
        QCOMPARE(chart.total, 1000.0);
        // Running share of 1000: 50, then 80, 90, 100, 102 after M6's 20, and back to 100 after
        // M5's -20.
        QCOMPARE(chart.cumulative, (std::vector<double>{50, 80, 90, 100, 102, 100}));
        QCOMPARE(chart.limits, (std::vector<double>{70, 90}));
        QCOMPARE(chart.classes.size(), size_t(3));
        // Class C's 20 and -20 cancel, so C keeps two bars with value and share 0; A is 500 + 300
        // = 800, 80 % of the total.
        const std::vector<std::tuple<QString, int, double, double>> classes{
            {"A", 2, 800, 80}, {"B", 2, 200, 20}, {"C", 2, 0, 0}};
        for (size_t i = 0; i < classes.size(); ++i) {
            const ChartClass &c = chart.classes[i];
            QCOMPARE(std::make_tuple(c.name, c.bars, c.value, c.share), classes[i]);
        }
        // The class table and the figures are written on the page, as the table's total is.
        const QStringList texts = Texts(report);
        QVERIFY(texts.contains("Total: 1.000,00"));
        // Figures are written with comma decimals; "2 de 6" is class A's bars out of all six.
        for (const QString written : {"Classe A", "80,0 %", "2 de 6", "800,00", "limite B: 90,0 %", "Margem"})
            QVERIFY2(texts.contains(written), qPrintable(written));
    }

    void barsFollowTheRows_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<std::vector<FixtureRow>>("fixture");
        QTest::addColumn<QStringList>("bars");
        QTest::addColumn<QStringList>("written");
        // A single bar holds the whole total, so its share is 100,0 %.
        QTest::newRow("one method") << "Barras" << std::vector<FixtureRow>{{"Dinheiro", 1234.56, "", 0}}
                                    << QStringList{"Dinheiro=1234.56"}
                                    << QStringList{"1.234,56 · 100,0 %", "Dinheiro"};
        // Cartão sorts first by value; each label gives the value and its share of the 100 total.
        QTest::newRow("methods by value") << "Barras"
                                          << std::vector<FixtureRow>{{"Cheque", 25, "", 0}, {"Cartão", 75, "", 0}}
                                          << QStringList{"Cartão=75", "Cheque=25"}
                                          << QStringList{"75,00 · 75,0 %", "25,00 · 25,0 %"};
        // A negative ticket, an attendant with one order, orders without an attendant: the
        // shop's ticket weighs each attendant's by its orders, (900 - 50 + 100) / 5.
        QTest::newRow("tickets") << "Ticket"
                                 << std::vector<FixtureRow>{{"Ana", 300, "", 3}, {"Bia", -50, "", 1}, {"", 100, "", 1}}
                                 << QStringList{"Ana=300", "=100", "Bia=-50"}
                                 << QStringList{"300,00 · 3 pedidos", "-50,00 · 1 pedido *", "Média: 190,00",
                                                "* média de 2 ou menos pedidos: pouco representativa"};
    }

    void barsFollowTheRows()
    {
        QFETCH(QString, report);
        QFETCH(std::vector<FixtureRow>, fixture);
        QFETCH(QStringList, bars);
        QFETCH(QStringList, written);
        const RenderedReport laidOut = layOut(report, fixture);
        QCOMPARE(laidOut.charts().size(), size_t(1));
        const ChartData chart = laidOut.charts().front();
        QCOMPARE(Labels(chart), bars);
        // The expected total is the plain sum of the row values: for tickets 300 - 50 + 100 = 350,
        // not the weighted mean.
        double total = 0;
        for (const FixtureRow &r : fixture)
            total += r.value;
        QCOMPARE(chart.total, total);
        const QStringList texts = Texts(laidOut);
        for (const QString &w : written)
            QVERIFY2(texts.contains(w), qPrintable(w + " | " + texts.join(" | ")));
    }

    // Bars from another connection's rows (the attendants of a report whose rows are formulas),
    // their values shares.
    void barsFromAnotherConnection()
    {
        ClientDataset others{"Outras", db};
        // Outras gives the bars; Rows holds a single formula row for the detail band.
        others.openWithRows({"VENDEDOR", "PCT", "FORMULAS"}, {{"ANA", 12.5, 8}, {"BIA", 0, 3}, {"CAIO", 50, 2}});
        rows.openWithRows({"NOME"}, {{"fórmula 1"}});
        const RenderedReport report = LayOutReport(*project.report("Linhas"), {{"Rows", &rows}, {"Outras", &others}},
                                                   PageMargins{}, QDateTime());
        QCOMPARE(report.charts().size(), size_t(1));
        // Bars by PCT, largest first; each label pairs the percent with its FORMULAS count as n.
        QCOMPARE(Labels(report.charts().front()), (QStringList{"CAIO=50", "ANA=12.5", "BIA=0"}));
        const QStringList texts = Texts(report);
        for (const QString written : {"50,0 % · n = 2", "12,5 % · n = 8", "0,0 % · n = 3"})
            QVERIFY2(texts.contains(written), qPrintable(written));
    }

    void noRowsNoChart()
    {
        // An empty Rows keeps no chart and writes no chart title.
        const RenderedReport report = layOut("Barras", {});
        QVERIFY(report.charts().empty());
        QVERIFY(!Texts(report).contains("Por forma de pagamento"));
    }

    // The PDF draws the chart as vector paths in the class shades, its curve thick, its limits
    // dashed, and writes its labels as text.
    void pdfHoldsTheChartsDrawing()
    {
        // 600 of 1000 makes the first bar 60,0 %.
        const RenderedReport report = layOut("Abc", {{"Ácido", 600, "A", 0}, {"Base", 300, "B", 0}, {"Cera", 100, "C", 0}});
        QTemporaryDir dir;
        const QString pdf = dir.filePath("abc.pdf");
        WriteReportPdf(report, pdf, "Curva ABC");
        const QString text = PdfPlainText(pdf);
        for (const char *label : {"Curva ABC", "Classe A", "Classe C", "% acumulado", "limite A: 70,0 %", "60,0 %"})
            QVERIFY2(text.contains(QString::fromUtf8(label)), label);
        // pdftocairo turns the PDF into SVG so the drawing can be checked as text; the tool must
        // be installed.
        RunTool("pdftocairo", {"-svg", pdf, dir.filePath("abc.svg")});
        QFile file(dir.filePath("abc.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        QVERIFY(svg.contains("<path"));
        // Each prefix is a fill colour as the SVG writes it.
        for (const char *shade : {"fill:rgb(18.39", "fill:rgb(49.79", "fill:rgb(83.49"}) // A, B and C
            QVERIFY2(svg.contains(shade), shade);
        QVERIFY(svg.contains("stroke-dasharray"));
        QVERIFY(svg.contains("stroke-width:1.7")); // the curve, 0.6 mm
    }
};

// QTEST_MAIN, not the GUI-less main of the data suites: this suite runs with a full application
// object.
QTEST_MAIN(TestCharts)
#include "test_charts.moc"
