// "Exportar - Excel": the staging rows of the report built last, read back from the saved
// workbook as the spreadsheet program shows them.
#include "data/datamodule.h"
#include "data/format.h"
#include "output/csvhandoff.h"
#include "output/spreadsheetexport.h"
#include "output/workbook.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tests/support/xlsxread.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>

#include <unistd.h>

namespace {

const QString Rule = "--------------------------------------------------------";
const QStringList StatementHeader{"Cliente", "Telefone", "Pedido", "Data", "Preco Unit (R$)", "Preço Total (R$)",
                                  "Preço Final (R$)"};
const QStringList OrderListHeader{"ESTACAO",  "NPEDIDO",     "CLIENTE", "ATENDENTE",  "QDE_FORMULAS", "PRECO_TOTAL",
                                  "DESCONTO", "PRECO_FINAL", "SINAL",   "DATAPEDIDO", "VALORRESTANTE"};

// Stands in for the program launcher for as long as it lives. It registers itself on construction
// and unregisters on destruction, so the export's attempt to open the workbook is recorded instead
// of starting anything, and no pointer to a destroyed recorder stays registered after cleanup().
struct LaunchRecorder : ProgramLauncher {
    LaunchRecorder() { SetProgramLauncher(this); }
    ~LaunchRecorder() override { SetProgramLauncher(nullptr); }
    // Records the program and file of every call and answers with starts. A test can set starts to
    // false to make the launch fail and then check the message the export leaves.
    bool start(const QString &program, const QString &file) override
    {
        started << QStringList{program, file};
        return starts;
    }
    QList<QStringList> started;
    bool starts = true;
};

} // namespace

// init() gives every test slot a fresh database fixture, data module, recorders and workflow, and
// cleanup() tears them down. The helpers stage rows in the report tables and run the export the
// way the export button would.
class TestSpreadsheet : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<LaunchRecorder> launcher;
    std::unique_ptr<ProgressRecorder> progress;
    // Carries the report title into the export and the attendant or convênio filter back out of
    // it; choices() reads those filters after the export.
    ReportWorkflow workflow;
    // Primary key for the next staged row, shared by convenio() and listed(), so keys stay unique
    // across both tables within one test. init() resets it to 1, which is why the first convenio()
    // row of a test gets telephone 3333-1.
    int nextKey = 1;

    // Runs raw SQL on the fixture's database, for tables and columns no helper covers.
    void exec(const QString &sql) { fixture->db().execute(sql); }

    // Inserts one RP_FECONV row. The key also builds the telephone and the formula name, so the
    // Nth row of a test has "3333-N" and "Fórmula N". Dates are given month first: "11/05/26" is
    // read back as 5 November 2026. The defaults file the row under title "Não Quitados" for user
    // "ana".
    void convenio(const QString &convenio, const QString &client, const QString &order, const QString &date,
                  double unit, double total, double final, const QString &title = "Não Quitados",
                  const QString &user = "ana")
    {
        exec(QString("INSERT INTO RP_FECONV (CODIGO, USUARIO, OBSERVACAO, CONVENIO, CLIENTE, TELEFONE, PEDIDO, DATA, "
                     "FORMULA, QDE, PRUNIT, PRTOTAL, TOTVALOR) VALUES (%1, '%2', '%3', '%4', '%5', '3333-%1', '%6', "
                     "'%7', 'Fórmula %1', 2, %8, %9, %10)")
                 .arg(nextKey++)
                 .arg(SqlQuote(user), SqlQuote(title), SqlQuote(convenio), SqlQuote(client), order, date)
                 .arg(unit)
                 .arg(total)
                 .arg(final));
    }

    // Inserts one RP_LISTPED row at station '01' under user 'Ana', while exports run as "ana" and
    // still expect these rows. The order number also names the client ("Cliente N"). The discount
    // is always 0.5, so PRECO_FINAL is the total less 0.5: 100.25 becomes 99,75.
    void listed(const QString &attendant, int order, const QString &date, double total,
                const QString &title = "Quitados / Atendente")
    {
        exec(QString("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, ESTACAO, NPEDIDO, CLIENTE, ATENDENTE, QDE_FORMULAS, "
                     "PRECO_TOTAL, DESCONTO, PRECO_FINAL, SINAL, DATAPEDIDO, VALORRESTANTE, OBSERVACAO) VALUES (%1, "
                     "'Ana', '01', %2, 'Cliente %2', '%3', 1, %4, 0.5, %4 - 0.5, 0, '%5', 0, '%6')")
                 .arg(nextKey++)
                 .arg(order)
                 .arg(SqlQuote(attendant))
                 .arg(total)
                 .arg(date, SqlQuote(title)));
    }

    // Sets the title on the workflow first, since the export reads it from there. Then it exports
    // as user "ana", naming /opt/planilhas/abrir as the program to open the result. The returned
    // path is empty when no rows qualified.
    QString exportSheet(int code, const QString &title, const QString &choice = QString())
    {
        workflow.setReportTitle(title);
        return ExportToSpreadsheet(*dm, *progress, workflow,
                                   SpreadsheetRequest{code, "ana", choice, "/opt/planilhas/abrir", QString()});
    }

    // Nothing of a column is cut: measured in Liberation Sans (Arial's metrics, what the
    // sheet's Arial shows), every text fits its column's width (7 pixels a character).
    static void checkColumnsFit(const XlsxSheet &sheet)
    {
        // Each cell is measured with its own boldness and font size, so a bold heading needs more
        // room than plain text of the same length.
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
            QFont font("Liberation Sans");
            // Measuring at 1000 pixels and dividing by 1000 gives the advance in ems. Times the
            // cell's point size, times 96/72, that gives pixels at 96 dpi. For example, half an em
            // at 10 points is 0.5 × 10 × 96 / 72 ≈ 6.7 pixels, which one character of width (7
            // pixels) covers.
            font.setPixelSize(1000);
            font.setBold(it->bold);
            // If the font is missing, a substitute would be measured instead and the widths would
            // prove nothing, so the test fails here.
            QCOMPARE(QFontInfo(font).family(), QString("Liberation Sans"));
            // Dates are measured the way the sheet displays them, not by their stored value.
            const QString shown = it->isDate() ? it->date().toString("dd/MM/yy") : it->text;
            const double pixels = QFontMetricsF(font).horizontalAdvance(shown) / 1000.0 * it->fontSize * 96 / 72;
            // key().second is the column. A column with no recorded width counts as 0, so any
            // non-empty text in it fails.
            QVERIFY2(sheet.columnWidths.value(it.key().second) * 7 >= pixels,
                     qPrintable(QString("coluna %1: %2").arg(it.key().second).arg(shown)));
        }
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first because TMPDIR is pointed at its folder and dm is connected to
        // its database.
        fixture = std::make_unique<TestDatabase>();
        // The fresh temporary folders of the exports go inside the fixture's folder.
        qputenv("TMPDIR", fixture->folder().toLocal8Bit());
        dm = std::make_unique<DataModule>();
        ConnectTo(*dm, *fixture);
        messages = std::make_unique<MessageRecorder>();
        // Constructing the recorder registers it as the launcher for this test.
        launcher = std::make_unique<LaunchRecorder>();
        progress = std::make_unique<ProgressRecorder>();
        // Reset so that a title or filter left by an earlier test cannot change this one's build.
        workflow = ReportWorkflow{};
        nextKey = 1;
    }
    void cleanup()
    {
        // The launcher goes first, unregistering itself, and the data module goes before the
        // fixture whose database it is connected to.
        launcher.reset();
        messages.reset();
        progress.reset();
        dm.reset();
        fixture.reset();
        // Later tests and the harness see the default temporary folder again.
        qunsetenv("TMPDIR");
    }

    // Of the five rows only three qualify: the fourth has another title and the fifth another
    // user. That leaves two rows under Banco do Povo and one under Metalúrgica.
    void statementSheet()
    {
        convenio("Banco do Povo", "Ana Lúcia", "01.7", "11/05/26", 1234.5, 1234.5, 1300);
        convenio("Banco do Povo", "Bruno", "01.9", "11/20/26", 10, 20, 34.5);
        convenio("Metalúrgica", "Carla D'Ávila", "02.3", "11/07/26", 50.25, 50.25, 50.25);
        convenio("Metalúrgica", "Outro título", "02.4", "11/07/26", 1, 1, 1, "Quitados");
        convenio("Metalúrgica", "Outro usuário", "02.5", "11/07/26", 1, 1, 1, "Não Quitados", "bruno");

        const QString path = exportSheet(5, "Não Quitados");
        const XlsxSheet sheet = ReadXlsx(path);

        // Headings sit alone in the fifth column, bold Arial 12.
        const auto checkHeading = [&](int row, const QString &text) {
            QCOMPARE(sheet.rowTexts(row), (QStringList{"", "", "", "", text}));
            const XlsxCell heading = sheet.cell(row, 5);
            QVERIFY(heading.bold);
            QCOMPARE(heading.fontName, QString("Arial"));
            QCOMPARE(heading.fontSize, 12.0);
        };
        // The column titles of a block are plain text with no alignment set, unlike the centred
        // bold headers of the other layouts.
        const auto checkHeader = [&](int row) {
            QCOMPARE(sheet.rowTexts(row), StatementHeader);
            QVERIFY(!sheet.cell(row, 1).bold);
            QCOMPARE(sheet.cell(row, 1).alignment, QString());
        };
        // A block's total sits in the last column, bold and right-aligned, under a rule of
        // underscores in the row above it.
        const auto checkTotal = [&](int row, const QString &sum) {
            QCOMPARE(sheet.rowTexts(row - 1), (QStringList{"", "", "", "", "", "", "_______________"}));
            QCOMPARE(sheet.rowTexts(row), (QStringList{"", "", "", "", "", "", "Total: " + sum}));
            const XlsxCell total = sheet.cell(row, 7);
            QVERIFY(total.bold);
            QCOMPARE(total.alignment, QString("right"));
            QCOMPARE(total.fontName, QString("Arial"));
            QCOMPARE(total.fontSize, 10.0);
        };
        // The date column holds a real date in dd/mm/yy. It is blanked before the row's texts are
        // compared, because the helper's text of a date cell is not what is shown.
        const auto checkData = [&](int row, const QStringList &texts, const QDate &date) {
            const XlsxCell day = sheet.cell(row, 4);
            QVERIFY(day.isDate());
            QCOMPARE(day.numberFormat, QString("dd/mm/yy"));
            QCOMPARE(day.date(), date);
            QStringList shown = sheet.rowTexts(row);
            shown[3] = QString();
            QCOMPARE(shown, texts);
            // Money is written as formatted text, not as numbers.
            QCOMPARE(sheet.cell(row, 7).kind, XlsxCell::Text);
        };

        // Layout of the first block: heading in row 1, header in row 2, orders in rows 3 and 4,
        // rule in row 5, total in row 6. The total 1.334,50 is the sum of the final prices, 1300 +
        // 34.5.
        checkHeading(1, "Convenio Banco do Povo");
        checkHeader(2);
        checkData(3, {"Ana Lúcia", "3333-1", "01.7", "", "1.234,50", "1.234,50", "1.300,00"}, QDate(2026, 11, 5));
        checkData(4, {"Bruno", "3333-2", "01.9", "", "10,00", "20,00", "34,50"}, QDate(2026, 11, 20));
        checkTotal(6, "1.334,50");
        QCOMPARE(sheet.rowTexts(7), QStringList());
        // The second block, unlike the first, has an empty row between its heading and its header.
        // Its total, 50,25, is its single order's final price.
        checkHeading(8, "Convenio Metalúrgica");
        QCOMPARE(sheet.rowTexts(9), QStringList());
        checkHeader(10);
        checkData(11, {"Carla D'Ávila", "3333-3", "02.3", "", "50,25", "50,25", "50,25"}, QDate(2026, 11, 7));
        checkTotal(13, "50,25");
        QCOMPARE(sheet.lastRow, 13); // row 14 is empty
        checkColumnsFit(sheet);

        // Each order's line is preceded by the rule, and the log ends with a single sum line for
        // the last convênio.
        QCOMPARE(progress->log, (QStringList{Rule, "-> Convênio: Banco do Povo - Pedido: 01.7", Rule,
                                            "-> Convênio: Banco do Povo - Pedido: 01.9", Rule,
                                            "-> Convênio: Banco do Povo - Pedido: 02.3", Rule,
                                            "-> Convênio: Metalúrgica - Soma := 50,25"}));
        // The status names the last order out of the count of qualifying rows, so the two excluded
        // rows are not counted.
        QCOMPARE(progress->status, QString("Pedido 3 de 3..."));
        QVERIFY(!progress->shown);
        // After a successful export, the progress panel is hidden and the filter on FeConv is
        // removed.
        QVERIFY(!dm->FeConv.filtered());
        QVERIFY(messages->messages.isEmpty());
    }

    // The other layouts: where the header is, what it says and how a row is written.
    void otherLayouts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("headerRow");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("firstRow");
        // Each workbook is named after its own report, whatever title was set before.
        QTest::addColumn<QString>("file");
        // Code 0 reads LISTENTR. Order 42 at station 01 shows as "01.42", and the amounts as bare
        // numbers ("5,5", "120") rather than two-decimal money.
        QTest::newRow("rota de entrega") << 0 << 1
                                         << QStringList{"CLIENTE", "PEDIDO", "HORARIO", "FORMAPAGAMENTO", "TAXA",
                                                        "VALORFINAL"}
                                         << QStringList{"Dona Zélia", "01.42", "14:30", "Dinheiro", "5,5", "120"}
                                         << "Rota de Entrega.xlsx";
        // Code 8 reads the RP_LISTPED row staged by listed(), with its date kept as the staged
        // text.
        QTest::newRow("pedidos por data") << 8 << 1
                                          << QStringList{"PEDIDO", "DATAPEDIDO", "CLIENTE", "QDE_FORMULAS",
                                                         "PRECO_TOTAL", "DESCONTO", "PRECO_FINAL"}
                                          << QStringList{"01.1", "11/05/26", "Cliente 1", "1", "100,25", "0,5",
                                                         "99,75"}
                                          << "Data Pedido.xlsx";
        // Code 2 puts its header in row 2. Its row gets key 2 because listed() took key 1 first,
        // hence "3333-2" and "Fórmula 2".
        QTest::newRow("convênio por fórmula")
            << 2 << 2
            << QStringList{"Convênio", "Cliente", "Telefone", "Pedido", "Data", "Fórmula", "Qde", "Preco Unit (R$)",
                           "Preço Total (R$)"}
            << QStringList{"Banco do Povo", "Ana Lúcia", "3333-2", "01.7", "", "Fórmula 2", "2", "1.234,50",
                           "2.469,00"}
            << "Não Quitados - Fórmulas.xlsx";
    }
    void otherLayouts()
    {
        QFETCH(int, code);
        QFETCH(int, headerRow);
        QFETCH(QStringList, header);
        QFETCH(QStringList, firstRow);
        QFETCH(QString, file);
        // The rows of all three layouts are staged in every run, so each export must pick only its
        // own table and title.
        exec("INSERT INTO LISTENTR (CODLISTENTR, USUARIO, CLIENTE, ESTACAO, NPEDIDO, HORARIO, FORMAPAGAMENTO, "
             "VALOR_PAGAR, VALOR) VALUES (1, 'Ana', 'Dona Zélia', '01', 42, '14:30', 'Dinheiro', 5.5, 120)");
        listed("ANA", 1, "11/05/26", 100.25, "Data Pedido");
        convenio("Banco do Povo", "Ana Lúcia", "01.7", "11/05/26", 1234.5, 2469, 2469, "Não Quitados - Fórmulas");
        // Code 0 also runs under "Não Quitados - Fórmulas", and its file is still named "Rota de
        // Entrega.xlsx".
        const QString title = code == 8 ? "Data Pedido" : "Não Quitados - Fórmulas";

        const QString path = exportSheet(code, title);
        QCOMPARE(QFileInfo(path).fileName(), file);
        const XlsxSheet sheet = ReadXlsx(path);
        QCOMPARE(sheet.rowTexts(headerRow), header);
        // Every header cell of these layouts is bold, Arial 10 and centred.
        for (int c = 1; c <= header.size(); ++c) {
            const XlsxCell cell = sheet.cell(headerRow, c);
            QVERIFY(cell.bold && cell.fontName == "Arial" && cell.fontSize == 10.0 && cell.alignment == "center");
        }
        // The first data row is row 3 in all three layouts, so when the header is in row 1, row 2
        // stays empty.
        QStringList shown = sheet.rowTexts(3);
        if (code == 2)
            shown[4] = QString(); // a date, compared below
        QCOMPARE(shown, firstRow);
        // One qualifying row per layout, so row 3 is also the last row.
        QCOMPARE(sheet.lastRow, 3);
        if (code == 2) {
            // The fields' own values: the date and the quantity stay a date and a number.
            QCOMPARE(sheet.cell(3, 5).date(), QDate(2026, 11, 5));
            QCOMPARE(sheet.cell(3, 7).kind, XlsxCell::Number);
        } else {
            // Codes 0 and 8 write every cell as text, numbers and dates included.
            for (const XlsxCell &cell : sheet.cells)
                QCOMPARE(cell.kind, XlsxCell::Text);
        }
        // The log names order "01.42" for code 0 and "01.1" for code 8.
        QCOMPARE(progress->log.last(), code == 2 ? QString("-> Convênio: Banco do Povo - Pedido: 01.7")
                                                : QString("-> Pedido: 01.") + (code == 0 ? "42" : "1"));
    }

    void orderListByAttendant()
    {
        // The rows are staged out of attendant and order sequence; the fifth has another title and
        // is left out.
        listed("CARLA", 4, "11/21/26", 30);
        listed("BRUNO", 2, "11/05/26", 1500);
        listed("ANA", 1, "11/20/26", 100.25);
        listed("BRUNO", 3, "11/05/26", 10);
        listed("ANA", 9, "11/05/26", 5, "Data Pedido");

        const XlsxSheet sheet = ReadXlsx(exportSheet(4, "Quitados / Atendente"));
        QCOMPARE(sheet.rowTexts(1), OrderListHeader);
        QCOMPARE(sheet.rowTexts(2), QStringList());
        // The first data row is ANA's order 1. Its date stays as the staged text, not a date cell.
        QCOMPARE(sheet.rowTexts(3), (QStringList{"01", "1", "Cliente 1", "ANA", "1", "100,25", "0,5", "99,75", "0",
                                                 "11/20/26", "0"}));
        QCOMPARE(sheet.cell(3, 10).kind, XlsxCell::Text);
        // Indexed by row - 1: ANA in row 3, an empty row, BRUNO's two orders in rows 5 and 6 (each
        // row carrying the name), another empty row, then CARLA in row 8.
        const QStringList attendants{"", "", "ANA", "", "BRUNO", "BRUNO", "", "CARLA"};
        for (int row = 3; row <= 8; ++row)
            QCOMPARE(sheet.cell(row, 4).text, attendants[row - 1]);
        QCOMPARE(sheet.rowTexts(7), QStringList());
        QCOMPARE(sheet.lastRow, 8); // no totals
        QCOMPARE(progress->log.mid(0, 2), (QStringList{Rule, "-> Atendente: ANA - Pedido: 01.1"}));
        // Four rows qualify; the fifth's other title keeps it out.
        QCOMPARE(progress->rowCount, 4);
    }

    // The number in the message depends on the code: (1) for 0, (2) for 4 and 8, (3) for 3 and 6.
    void noRowsSaysSo_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("rota") << 0 << "(1) Dados não encontrados para gerar o relatório.";
        QTest::newRow("atendente") << 4 << "(2) Dados não encontrados para gerar o relatório.";
        QTest::newRow("por data") << 8 << "(2) Dados não encontrados para gerar o relatório.";
        QTest::newRow("fórmulas") << 3 << "(3) Dados não encontrados para gerar o relatório.";
        QTest::newRow("fechamento") << 6 << "(3) Dados não encontrados para gerar o relatório.";
    }
    void noRowsSaysSo()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        // Rows of another user only.
        exec("INSERT INTO LISTENTR (CODLISTENTR, USUARIO) VALUES (1, 'BRUNO')");
        convenio("Banco do Povo", "Ana Lúcia", "01.7", "11/05/26", 1, 1, 1, "Quitados", "bruno");
        QCOMPARE(exportSheet(code, "Quitados"), QString());
        QCOMPARE(messages->messages, QStringList{message});
        QVERIFY(launcher->started.isEmpty());
        // The progress is begun once even with no rows, and the panel and the FeConv filter are
        // still cleared afterwards.
        QCOMPARE(progress->begun, 1);
        QVERIFY(!progress->shown);
        QVERIFY(!dm->FeConv.filtered());
    }

    // A statement the server refuses reaches the general error handling; the panel and the
    // filter are gone all the same.
    void failureCleansUp()
    {
        // With the table gone, the export's statement fails and the DatabaseError passes out of
        // ExportToSpreadsheet.
        exec("DROP TABLE RP_FECONV");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, exportSheet(5, "Não Quitados"));
        QVERIFY(!progress->shown);
        QVERIFY(!dm->FeConv.filtered());
        QVERIFY(launcher->started.isEmpty());
    }

    // What the hidden box holds is the attendant's or convênio's choice; the title, with the
    // product kind, picks the build.
    void choices_data()
    {
        // rows is the expected count of exported rows; 0 means the numbered message and no file.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("rows"); // 0: the numbered message
        // An attendant of only spaces selects every row of the title: all four.
        QTest::newRow("atendente só de espaços: todos") << 4 << "Não Quitados" << "   " << 4;
        // "bruno" matches the staged "BRUNO", so the attendant comparison ignores case.
        QTest::newRow("atendente em outras maiúsculas") << 4 << "Não Quitados" << "bruno" << 1;
        // The apostrophe must survive into the query: "o'neil" matches both O'NEIL rows.
        QTest::newRow("atendente com apóstrofo") << 4 << "Não Quitados" << "o'neil" << 2;
        QTest::newRow("convênio escolhido") << 5 << "Não Quitados - Manipul" << "Metalúrgica" << 1;
        QTest::newRow("convênio com apóstrofo") << 6 << "Não Quitados - Manipul" << "Banco D'Oeste" << 2;
        // Under "Revenda" none of the rows staged with "Manipul" qualify, so the export reports
        // (3).
        QTest::newRow("outro tipo de produto") << 5 << "Não Quitados - Revenda" << "" << 0;
    }
    void choices()
    {
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(QString, choice);
        QFETCH(int, rows);
        // Every row is staged under the title that, in this test, holds the product kind, so only
        // the choice and the title in the data row decide the count.
        listed("ANA", 1, "11/05/26", 10, "Não Quitados");
        listed("BRUNO", 2, "11/05/26", 10, "Não Quitados");
        listed("O'NEIL", 3, "11/05/26", 10, "Não Quitados");
        listed("O'NEIL", 4, "11/05/26", 10, "Não Quitados");
        convenio("Banco D'Oeste", "Ana Lúcia", "01.7", "11/05/26", 1, 1, 1, "Não Quitados - Manipul");
        convenio("Banco D'Oeste", "Bruno", "01.8", "11/05/26", 1, 1, 1, "Não Quitados - Manipul");
        convenio("Metalúrgica", "Carla", "01.9", "11/05/26", 1, 1, 1, "Não Quitados - Manipul");

        const QString path = exportSheet(code, title, choice);
        if (rows == 0) {
            QCOMPARE(path, QString());
            QCOMPARE(messages->messages, QStringList{"(3) Dados não encontrados para gerar o relatório."});
            return;
        }
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(progress->rowCount, rows);
        const XlsxSheet sheet = ReadXlsx(path);
        if (code == 4) {
            // The filter holds the choice exactly as given, spaces and case included.
            QCOMPARE(workflow.AttendantFilter, choice);
        } else {
            QCOMPARE(workflow.ConvenioFilter, choice);
            // The convênio heading carries the chosen name.
            QCOMPARE(sheet.cell(1, 5).text, "Convenio " + choice);
        }
    }

    // A cell's format stays whether it was set before or after the value, and through a
    // new value; a file that cannot be written says where and leaves nothing behind.
    void workbookFormatsAndFailures()
    {
        // Built in memory and written only by save(path); formats are given both before and after
        // values.
        Workbook book;
        book.setBold(1, 1, true);
        book.setText(1, 1, "antes");
        book.setText(1, 2, "depois");
        book.setHorizontalAlignment(1, 2, CellAlignment::Right);
        book.setFontSize(1, 2, 14);
        book.setDate(2, 1, QDate(2026, 2, 28));
        book.setBold(2, 1, true);
        book.setNumber(2, 2, 1);
        book.setFontName(2, 2, "Arial");
        book.setNumber(2, 2, 2.5); // a new value keeps the cell's format
        const QString path = fixture->folder() + "/celulas.xlsx";
        book.save(path);

        const XlsxSheet sheet = ReadXlsx(path);
        QVERIFY(sheet.cell(1, 1).bold);
        QCOMPARE(sheet.cell(1, 1).text, QString("antes"));
        QCOMPARE(sheet.cell(1, 2).alignment, QString("right"));
        QCOMPARE(sheet.cell(1, 2).fontSize, 14.0);
        // Making (1, 1) bold does not reach its neighbour.
        QVERIFY(!sheet.cell(1, 2).bold);
        QVERIFY(sheet.cell(2, 1).bold);
        QCOMPARE(sheet.cell(2, 1).date(), QDate(2026, 2, 28));
        QCOMPARE(sheet.cell(2, 2).number, 2.5);
        QCOMPARE(sheet.cell(2, 2).fontName, QString("Arial"));

        // The folder "sem" does not exist, so saving there must fail.
        const QString nowhere = fixture->folder() + "/sem/pasta.xlsx";
        try {
            book.save(nowhere);
            QFAIL("a workbook was saved into a folder that does not exist");
        } catch (const std::runtime_error &error) {
            // The message gives the path, followed by a carriage return, which separates its
            // lines.
            QVERIFY2(QString::fromUtf8(error.what()).startsWith("Não foi possível gravar o arquivo " + nowhere + "\r"),
                     error.what());
        }
        QVERIFY(!QFileInfo::exists(nowhere));
        // Rows count from 1; row 0 throws out_of_range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, book.setText(0, 1, "x"));
    }

    // A workbook written as it is filled: the row being filled still takes formats before
    // and after its values; a row gone out can no longer change; one left unsaved leaves
    // nothing behind.
    void workbookWrittenAsItIsFilled()
    {
        const QString path = fixture->folder() + "/linhas.xlsx";
        {
            // Given a path, the workbook is written as it is filled, row by row.
            Workbook book(path);
            for (int row = 1; row <= 3000; ++row) {
                // Formats go in both before and after the row's values.
                book.setBold(row, 2, row % 2 == 0);
                book.setText(row, 1, QString("Cliente %1").arg(row));
                book.setNumber(row, 2, row * 0.5);
                book.setHorizontalAlignment(row, 2, CellAlignment::Right);
            }
            // Once row 3000 has been started, row 2999 is already written and throws logic_error.
            QVERIFY_THROWS_EXCEPTION(std::logic_error, book.setText(2999, 1, "tarde"));
            // The row being filled still takes new cells.
            book.setText(3000, 3, "ainda aberta");
            // The column widths are fitted after streaming; checkColumnsFit checks them below.
            book.autoFitColumns();
            book.save();
            // After save, no row can be added or changed.
            QVERIFY_THROWS_EXCEPTION(std::logic_error, book.setText(3001, 1, "depois de gravada"));
        }
        const XlsxSheet sheet = ReadXlsx(path);
        QCOMPARE(sheet.lastRow, 3000);
        for (int row : {1, 2, 1500, 3000}) {
            QCOMPARE(sheet.cell(row, 1).text, QString("Cliente %1").arg(row));
            QCOMPARE(sheet.cell(row, 2).number, row * 0.5);
            QCOMPARE(sheet.cell(row, 2).bold, row % 2 == 0);
            QCOMPARE(sheet.cell(row, 2).alignment, QString("right"));
        }
        QCOMPARE(sheet.cell(3000, 3).text, QString("ainda aberta"));
        checkColumnsFit(sheet);

        const QString unsaved = fixture->folder() + "/interrompida.xlsx";
        {
            Workbook book(unsaved);
            for (int row = 1; row <= 100; ++row)
                book.setText(row, 1, "linha");
        }
        // A workbook destroyed without save() leaves neither its file nor a ".parcial" file.
        QVERIFY(!QFileInfo::exists(unsaved));
        QVERIFY(!QFileInfo::exists(unsaved + ".parcial"));
    }

    // The semicolon-separated file, written a line at a time: UTF-8 marked as such, lines
    // ended by CR LF; one that stops before commit leaves the old file as it was.
    void csvFileWrittenLineByLine()
    {
        // The folder "pasta nova" does not exist beforehand; commit() produces the file in it.
        const QString path = fixture->folder() + "/pasta nova/uso.csv";
        // An unreadable or missing file reads as empty bytes.
        const auto bytes = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        {
            CsvFile file(path);
            file.writeLine("CLIENTE;CONVÊNIO");
            file.writeLine("Maria D'Ávila;Metalúrgica");
            file.writeLine("");
            file.commit();
        }
        // The expected bytes are the three-byte UTF-8 mark, then each line followed by CR LF; the
        // empty line becomes a bare CR LF.
        QCOMPARE(bytes(), QByteArray("\xEF\xBB\xBF") + QString("CLIENTE;CONVÊNIO\r\nMaria D'Ávila;Metalúrgica\r\n\r\n").toUtf8());
        // The committed file is not readable by group or others.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QByteArray before = bytes();
        {
            // This second file is never committed.
            CsvFile file(path);
            file.writeLine("outra");
        }
        QCOMPARE(bytes(), before);
        // Hidden files are listed too, so no temporary file may remain beside uso.csv.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"uso.csv"});
    }

    // The workbook goes to a new file of its own each time and the spreadsheet program is
    // started on it; a program that does not start leaves word of where the file is. The
    // file's folder is this user's alone, whatever another user of the workstation left in
    // the temporary folder.
    void startsTheSpreadsheetProgram()
    {
        // A folder of another user inside the temporary folder, which the export must not use for
        // its file.
        const QString othersFolder = fixture->folder() + "/korvinet";
        QVERIFY(QDir().mkpath(othersFolder));
        // Only under root can the folder's owner be changed, so elsewhere it stays the tester's
        // own.
        if (geteuid() == 0) // only root can give a folder away
            QCOMPARE(chown(QFile::encodeName(othersFolder).constData(), 65534, 65534), 0);
        listed("ANA", 1, "11/05/26", 10);
        const QString first = exportSheet(4, "Quitados / Atendente");
        // The first launch succeeds and the second fails.
        launcher->starts = false;
        const QString second = exportSheet(4, "Quitados / Atendente");

        QCOMPARE(launcher->started, (QList<QStringList>{{"/opt/planilhas/abrir", first},
                                                        {"/opt/planilhas/abrir", second}}));
        // Both files share a name, so they must be in different folders.
        QVERIFY(first != second);
        for (const QString &path : {first, second}) {
            QVERIFY(QFileInfo::exists(path));
            QCOMPARE(QFileInfo(path).fileName(), QString("Quitados - Atendente.xlsx"));
            const QFileInfo folder(QFileInfo(path).absolutePath());
            // Each file's folder sits directly in the temporary folder, which init() points at the
            // fixture.
            QCOMPARE(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
            // Each folder belongs to this user and gives group and others no access at all.
            QCOMPARE(folder.ownerId(), uint(geteuid()));
            QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                             | QFile::WriteOther | QFile::ExeOther),
                     QFile::Permissions());
        }
        // Only the failed launch leaves a message, and it names where the second workbook was
        // saved.
        QCOMPARE(messages->messages,
                 QStringList{"Não foi possível iniciar o programa /opt/planilhas/abrir.\rA planilha foi gravada em "
                             + second + "; abra-a pelo programa de planilhas."});
    }

    // From the window: the button that opened the panel gives the code and the title, with
    // the product kind chosen; the hidden box gives the attendant.
    void fromTheWindow()
    {
        // A manager login, a workstation and the company's data, so the scripted window run can
        // log in.
        AddUser(fixture->db(), "GERENTE", "1234");
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        exec("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DESCRICAO) VALUES (1, 'GERENTE', 'bruno')");
        const auto staged = [&](int key, const QString &attendant, const QString &title) {
            exec(QString("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, ESTACAO, NPEDIDO, ATENDENTE, OBSERVACAO) "
                         "VALUES (%1, 'GERENTE', '01', %1, '%2', '%3')")
                     .arg(key)
                     .arg(attendant, title));
        };
        // Only row 1 is expected in the sheet: row 2 differs in attendant and row 3 lacks the
        // product kind in its title.
        staged(1, "BRUNO", "Quitados / Atendente - Manipul");
        staged(2, "ANA", "Quitados / Atendente - Manipul");
        staged(3, "BRUNO", "Quitados / Atendente");
        // The script names the target file, logs in, opens the panel with btn5, chooses the
        // product kind and presses the export button.
        ScriptedProgram program(*fixture);
        const QString target = program.folder() + "/exportada.xlsx";
        const ScriptResult result =
            program.run("spreadsheet " + target + "\ntype EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n"
                        "click btn5\nclick rbManipulados\nclick btn_Excel\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        // No launch is recorded for a scripted run.
        QCOMPARE(result.with("START: "), QStringList()); // a scripted run keeps the file to itself
        const XlsxSheet sheet = ReadXlsx(target);
        // Header in row 1 and one qualifying row in row 3, order 1.
        QCOMPARE(sheet.lastRow, 3);
        QCOMPARE(sheet.cell(3, 2).text, QString("1"));
    }
};

QTEST_MAIN(TestSpreadsheet)
#include "test_spreadsheet.moc"
