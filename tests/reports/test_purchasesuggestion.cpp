// The purchase suggestion over a small pharmacy: 600 consumed in the 30 days of November,
// supplied for the 29 whole days left until 31/12/26, against the stock of unexpired lots.
// One build is checked material by material (the list's line, the SUGEST_COMPRA row, the
// file's line); then the inconsistencies, the period shorter than a day and the real window.
#include "data/datamodule.h"
#include "data/format.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "reports/purchasesuggestion.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The clock every build reads, set in initTestCase: at 09:05 on 01/12/26 the supply runs 29 whole
// days to 31/12/26 (at midnight it would be 30, as dayCounts shows), and the same instant names
// the inconsistency and CSV files.
const QDateTime BuiltAt(QDate(2026, 12, 1), QTime(9, 5));
// Supply until 31/12/26 (A = 29 at 09:05), consumption from 01/11/26 to 01/12/26 (N = 30).
const SuggestionRequest November{"31/12/26", "01/11/26", "01/12/26", "SERVIDOR"};


// Returns an empty string when the file cannot be opened, so a missing file fails the comparison
// that follows rather than failing here.
QString FileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns the first line with the prefix, or a null QString when none has it; that null compares
// equal to the empty expectations of the "drops" row.
QString Starting(const QStringList &lines, const QString &prefix)
{
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            return line;
    return QString();
}

} // namespace

// Builds the suggestion once in initTestCase and keeps its list, staged rows and CSV lines; later
// slots read those or run builds of their own. Some of those builds rewrite SUGEST_COMPRA and
// sql.txt, so slots that read the live table see what the slots before them left.
class TestPurchaseSuggestion : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    // Root of the per-host share folders, exported as KORVINET_SHARES; inconsistencyFile builds
    // its paths under it.
    QString shares;
    // The first build, as the table of cases reads it.
    QStringList builtLines;
    // The SUGEST_COMPRA rows as stagedRows formats them, read right after the first build and
    // before any later build touches the table.
    QStringList builtRows;
    // The CSV lines of the first build, header first; panelReportAndFile expects the written file
    // to hold exactly these lines.
    QStringList builtCsv;

    // Runs on the shared fixture, so every insert below lands in the database the first build
    // reads.
    void exec(const QString &sql) { fixture->db().execute(sql); }

    // The name goes through SqlQuote because several names carry accents and spaces; the code and
    // unit go in as given. The default dilution of 1 leaves the DILUICAO column blank, while 10
    // gives "Dil. (10)".
    void material(const QString &code, const QString &name, const QString &unit, double dilution = 1)
    {
        exec(QString("INSERT INTO COMPONEN (CODIGO, COMPONENTE, GRUPO, UNID, FATORDILUICAO) VALUES ('%1', '%2', 'MP', "
                     "'%3', %4)")
                 .arg(code, SqlQuote(name), unit, FormatFloatSql("0.########", dilution)));
    }
    // The date is month/day/year, so '11/10/26' is 10 November. "Pedido" and "Próprio" orders
    // count toward consumption; "Orçam" does not.
    void order(int number, const QString &kind, const QString &date)
    {
        exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, TIPOPEDIDO) VALUES ('01', %1, 'Cliente', "
                     "'%2', '%3')")
                 .arg(number)
                 .arg(date, kind));
    }
    // The quantity goes to QDEESTOQUE with at most two decimals; the unit must equal the
    // material's UNID, or the line is not counted.
    void used(int order, int formula, const QString &name, const QString &unit, double quantity)
    {
        exec(QString("INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, UNID, QDEESTOQUE) VALUES ('01', %1, "
                     "%2, '%3', '%4', %5)")
                 .arg(order)
                 .arg(formula)
                 .arg(SqlQuote(name), unit, FormatFloatSql("0.##", quantity)));
    }
    // 600 in November: 400 on an order, 200 for the pharmacy's own use.
    void consumed600(const QString &name, const QString &unit)
    {
        // Order 1 is a "Pedido" of 10 November and order 2 a "Próprio" of 20 November, so both
        // fall inside the consumption period.
        used(1, 1, name, unit, 400);
        used(2, 1, name, unit, 200);
    }
    // Validity is month/day/year; a lot counts only while its validity is not before the build
    // date.
    void lot(const QString &code, double balance, const QString &validity)
    {
        exec(QString("INSERT INTO ESTLOTE (CODIGO, SALDOCORRENTE, VALIDADE) VALUES ('%1', %2, '%3')")
                 .arg(code, FormatFloatSql("0.##", balance), validity));
    }
    // The price keeps up to five decimals, and the unit is the purchase unit printed after it, as
    // in "12,50000 / KG".
    void bought(const QString &name, const QString &date, double price, const QString &unit)
    {
        exec(QString("INSERT INTO COMPRAS (COMPONENTE, DATA, PRECOUNITR, UNIDADE) VALUES ('%1', '%2', %3, '%4')")
                 .arg(SqlQuote(name), date, FormatFloatSql("0.#####", price), unit));
    }

    // Ordered by COMPONENTE and joined with '|'; QString::number drops trailing zeros, so a stored
    // 580.0 reads "580".
    QStringList stagedRows()
    {
        QStringList rows;
        for (const Row &r : fixture->db().query("select * from SUGEST_COMPRA order by COMPONENTE"))
            rows << QStringList{r.text("COMPONENTE"),
                                r.text("CODIGOCOMP"),
                                QString::number(r.number("CONSUMO_ULTIMOS_X_DIAS")),
                                QString::number(r.number("CONSUMO_DE_UM_DIA")),
                                QString::number(r.number("CONSUMO_PREVISTO")),
                                QString::number(r.number("ESTOQUE_ATUAL")),
                                QString::number(r.number("SUGESTAO_COMPRA")),
                                r.text("UN"),
                                r.text("DILUICAO"),
                                r.text("ULTIMOPRECOCOMPRA")}
                        .join('|');
        return rows;
    }

    // The request's "SERVIDOR" ends up under the lower-case "servidor" folder; the timestamp comes
    // from BuiltAt.
    QString inconsistencyFile(const QString &host) const
    {
        return shares + "/" + host + "/zephiron/inconsistencia_2026.12.01_09.05.00.txt";
    }

private Q_SLOTS:
    // The clock is fixed before the build so that the file names and the 29 supply days match the
    // expectations.
    void initTestCase()
    {
        fixture = std::make_unique<TestDatabase>();
        shares = fixture->folder() + "/shares";
        // Only servidor/zephiron is created below, so the host "OUTRO" used by
        // unreachableShareEndsTheBuild has no folder.
        qputenv("KORVINET_SHARES", shares.toLocal8Bit());
        QDir().mkpath(shares + "/servidor/zephiron");
        SetFixedClock(BuiltAt);

        AddUser(fixture->db(), "GERENTE", "1234");
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        // The CGC matches the one given to workstation 01.
        exec("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (1, 'GERENTE')");
        // The one-row period table the consumption query names.
        exec("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL) VALUES ('11/01/26', '11/30/26')");

        // Orders 1 and 2 hold the counted consumption; orders 3 and 4 only add lines that must be
        // left out.
        order(1, "Pedido", "11/10/26");
        order(2, "Próprio", "11/20/26");
        order(3, "Orçam", "11/12/26");  // a quote consumes nothing
        order(4, "Pedido", "10/15/26"); // before the period

        // Only 600 of the 3600 typed for this material count: 400 + 200, against 1000 on a quote,
        // 1000 before the period and 1000 in mg.
        material("MP0001", "Ácido Ascórbico", "g");
        consumed600("Ácido Ascórbico", "g");
        used(3, 1, "Ácido Ascórbico", "g", 1000);
        used(4, 1, "Ácido Ascórbico", "g", 1000);
        used(1, 2, "Ácido Ascórbico", "mg", 1000); // not the material's unit
        // Stock is 150 + 50 = 200; the 500 of the lot that expired on 30/11 is left out.
        lot("MP0001", 150, "06/30/27");
        lot("MP0001", 50, "12/01/26");  // valid through today
        lot("MP0001", 500, "11/30/26"); // expired
        // The later purchase, at 12,5 on 20/11, gives the price shown.
        bought("Ácido Ascórbico", "09/01/26", 10, "KG");
        bought("Ácido Ascórbico", "11/20/26", 12.5, "KG");

        // Stock of 1000 against 580 needed: the list shows -420, while the stored row and the CSV
        // line show 0.
        material("MP0002", "Biotina", "g", 10);
        consumed600("Biotina", "g");
        lot("MP0002", 1000, "06/30/27");
        bought("Biotina", "11/05/26", 1234.5, "CX");

        material("MP0003", "Cafeína Anidra", "mg");
        consumed600("Cafeína Anidra", "mg");
        // A stock of 2000000 is shown as 999999, so the suggestion is 580 - 999999 = -999419,
        // stored as 0.
        lot("MP0003", 2000000, "06/30/27");
        bought("Cafeína Anidra", "10/01/26", 3, "mg");

        // Its only lot expired and it was never bought: stock 0, suggestion 580 and a blank price.
        material("MP0004", "Dexametasona", "g");
        consumed600("Dexametasona", "g");
        lot("MP0004", 300, "11/30/26");

        // Unit "un" changes the CSV formatting: daily consumption has two decimals and the
        // forecast and suggestion none.
        material("MP0005", "Cápsula Gelatinosa nº 0", "un");
        consumed600("Cápsula Gelatinosa nº 0", "un");
        bought("Cápsula Gelatinosa nº 0", "11/02/26", 0.035, "un");

        // "UN" in capitals keeps the ordinary six-decimal CSV formatting; never bought, so its
        // price is blank.
        material("MP0006", "Envelope Sachê", "UN");
        consumed600("Envelope Sachê", "UN");

        // Unit "gts": this material is neither listed, stored nor written to the file.
        material("MP0007", "Essência de Lavanda", "gts");
        consumed600("Essência de Lavanda", "gts");

        // A consumption typed in the wrong unit: its row does not fit the table.
        material("MP0008", "Zinco Quelato", "g");
        // 300000000000 / 30 = 10000000000 a day; the row cannot be stored, so the list flags it
        // and a file on the share records it.
        used(1, 1, "Zinco Quelato", "g", 300000000000.0);

        DataModule dm;
        ConnectTo(dm, *fixture);
        SuggestionListRecorder list;
        // The build reports success even though one row could not be stored.
        QVERIFY(BuildPurchaseSuggestion(dm, list, November));
        QVERIFY(list.shown);
        builtLines = list.lines;
        builtRows = stagedRows();
        // The CSV lines are read from the data module after the build, so they reflect what it
        // stored.
        ProgressRecorder progress;
        builtCsv = SuggestionCsvLines(dm, progress);
    }
    // The clock is released before the database goes away.
    void cleanupTestCase()
    {
        SetFixedClock(std::nullopt);
        fixture.reset();
    }

    // Each row names a material and its expected list line, SUGEST_COMPRA row and CSV line, all
    // taken from the first build.
    void eachMaterial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line"); // empty: not listed, no row, no file line
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("csv");
        // Only the order and the own use of November count: 600 / 30 = 20 a day, 580 in 29 days.
        QTest::newRow("stock 200")
            << "Ácido Ascórbico"
            << " Ácido Ascórbico...................       20,000000      200,000000      580,000000      380,000000 g  "
               "     R$ 12,50000 / KG  "
            << "Ácido Ascórbico|MP0001|600|20|580|200|380|g| |12,50000 / KG  "
            << "Ácido Ascórbico;20,000000;200,000000;580,000000;380,000000;g;R$ 12,50000 / KG  ";
        // Its dilution of 10 shows as "Dil. (10)" only in the stored row; the list and CSV lines
        // leave it out.
        QTest::newRow("stock 1000: a surplus shown, 0 stored")
            << "Biotina"
            << " Biotina...........................       20,000000     1000,000000      580,000000     -420,000000 g  "
               "  R$ 1.234,50000 / CX  "
            << "Biotina|MP0002|600|20|580|1000|0|g|Dil. (10)|1.234,50000 / CX  "
            << "Biotina;20,000000;1000,000000;580,000000;0,000000;g;R$ 1.234,50000 / CX  ";
        QTest::newRow("lot of 2000000")
            << "Cafeína Anidra"
            << " Cafeína Anidra....................       20,000000   999999,000000      580,000000  -999419,000000 mg "
               "      R$ 3,00000 / mg  "
            << "Cafeína Anidra|MP0003|600|20|580|999999|0|mg| |3,00000 / mg  "
            << "Cafeína Anidra;20,000000;999999,000000;580,000000;0,000000;mg;R$ 3,00000 / mg  ";
        // The blank price in the list takes 17 spaces, plus 4 for the purchase unit and one
        // separator.
        QTest::newRow("never bought, lots expired")
            << "Dexametasona"
            // No price: 17 blanks, and 4 for the purchase unit.
            << " Dexametasona......................       20,000000        0,000000      580,000000      580,000000 g   "
                   + QString(1 + 17 + 4, ' ')
            << "Dexametasona|MP0004|600|20|580|0|580|g| |    "
            << "Dexametasona;20,000000;0,000000;580,000000;580,000000;g;R$     ";
        // Unlike the other materials, the CSV line has 20,00, 580 and 580.
        QTest::newRow("units")
            << "Cápsula Gelatinosa nº 0"
            << " Cápsula Gelatinosa nº 0...........       20,000000        0,000000      580,000000      580,000000 un "
               "      R$ 0,03500 / un  "
            << "Cápsula Gelatinosa nº 0|MP0005|600|20|580|0|580|un| |0,03500 / un  "
            << "Cápsula Gelatinosa nº 0;20,00;0,000000;580;580;un;R$ 0,03500 / un  ";
        QTest::newRow("UN in capitals is not un")
            << "Envelope Sachê"
            << " Envelope Sachê....................       20,000000        0,000000      580,000000      580,000000 UN  "
                   + QString(1 + 17 + 4, ' ')
            << "Envelope Sachê|MP0006|600|20|580|0|580|UN| |    "
            << "Envelope Sachê;20,000000;0,000000;580,000000;580,000000;UN;R$     ";
        // Empty expectations: no line, row or CSV entry starts with this name.
        QTest::newRow("drops") << "Essência de Lavanda" << "" << "" << "";
    }
    void eachMaterial()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        QFETCH(QString, row);
        QFETCH(QString, csv);
        // The trailing "." (or "|" and ";" below) ends the name, so one name cannot match a longer
        // one that starts with it.
        QCOMPARE(Starting(builtLines, " " + name + "."), line);
        QCOMPARE(Starting(builtRows, name + "|"), row);
        QCOMPARE(Starting(builtCsv, name + ";"), csv);
    }

    // Another user's suggestion, in a database of its own: with USUARIO it stays and the
    // report and the file take the user's rows; without it the build empties the table, as
    // it always did.
    void anotherUsersRows_data() { UserColumnRows(); }

    // Runs against a database of its own, so the shared fixture and the first build's results are
    // untouched.
    void anotherUsersRows()
    {
        // Supplied by UserColumnRows: true keeps the USUARIO column in SUGEST_COMPRA, false drops
        // it.
        QFETCH(bool, userColumn);
        // The fixture points drive C at its folder: the shared fixture's comes back after.
        const struct DriveBack {
            QByteArray folder = qgetenv("KORVINET_DRIVE_C");
            ~DriveBack() { qputenv("KORVINET_DRIVE_C", folder); }
        } driveBack;
        TestDatabase own;
        Database &db = own.db();
        db.execute("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL) VALUES ('11/01/26', '11/30/26')");
        db.execute("INSERT INTO COMPONEN (CODIGO, COMPONENTE, GRUPO, UNID, FATORDILUICAO) VALUES ('MP0002', 'Biotina', "
                   "'MP', 'g', 1)");
        db.execute("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, TIPOPEDIDO) VALUES ('01', 1, 'Cliente', "
                   "'11/10/26', 'Pedido')");
        // One "Pedido" of 600 g in November with no lots: 20 a day, 580 forecast, stock 0,
        // suggestion 580.
        db.execute("INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, UNID, QDEESTOQUE) VALUES ('01', 1, "
                   "1, 'Biotina', 'g', 600)");
        // MARTA's row must survive the build when the table can tell users apart.
        if (userColumn) {
            db.execute(
                "INSERT INTO SUGEST_COMPRA (CODIGOCOMP, COMPONENTE, USUARIO) VALUES ('MP0009', 'Outra', 'MARTA')");
        } else {
            db.execute("ALTER TABLE SUGEST_COMPRA DROP USUARIO");
            db.execute("INSERT INTO SUGEST_COMPRA (CODIGOCOMP, COMPONENTE) VALUES ('MP0009', 'Outra')");
        }
        DataModule dm;
        ConnectTo(dm, own);
        // The build's rows are tagged with this user, and Sugest shows only them.
        dm.sessionUser = "GERENTE";
        SuggestionListRecorder list;
        QVERIFY(BuildPurchaseSuggestion(dm, list, November));
        // Reopened so that the record count reflects what the build left in the table.
        dm.Sugest.close();
        dm.Sugest.open();
        QCOMPARE(dm.Sugest.recordCount(), 1);
        QCOMPARE(dm.Sugest.text("COMPONENTE"), QString("Biotina"));
        ProgressRecorder progress;
        const QStringList csv = SuggestionCsvLines(dm, progress);
        // The header and the single Biotina line; MARTA's row is not exported.
        QCOMPARE(csv.size(), 2);
        QVERIFY2(csv[1].startsWith("Biotina;20,000000;0,000000;580,000000;580,000000;g;"), qPrintable(csv[1]));
        // With USUARIO, MARTA's row plus Biotina gives 2; without it the table was emptied and
        // holds only Biotina.
        QCOMPARE(db.query("select count(*) as N from SUGEST_COMPRA")[0].integer("N"), userColumn ? 2 : 1);
    }

    void theListAndItsQuery()
    {
        // Seven listed materials, the Zinco warning, a blank line and the count: 7 + 1 + 1 + 1 =
        // 10. Ácido comes last, after Zinco, in the list's order.
        QCOMPARE(builtLines.size(), 10);
        QVERIFY(builtLines[0].startsWith(" Biotina."));
        // The line still shows the 10000000000 a day before the warning follows it.
        QVERIFY(builtLines[5].startsWith(" Zinco Quelato..................... 10000000000,000000"));
        QCOMPARE(builtLines[6], " Zinco Quelato..................... <-- INCONSISTÊNCIA NOS DADOS");
        QVERIFY(builtLines[7].startsWith(" Ácido Ascórbico."));
        QCOMPARE(builtLines.mid(8), QStringList({" ", " Foram encontradas 1 inconsistências."}));
        QCOMPARE(builtCsv.first(), "COMPONENTE;CONSUMO_DIARIO;ESTOQUE_ATUAL;CONSUMO_PREVISTO;SUGESTAO_COMPRAR;UNID;"
                                   "ULTIMO_PRECO_COMPRA;UNID_COMPRA");
        // The header plus six rows: the Zinco row was never stored, and the drops material is
        // never exported.
        QCOMPARE(builtCsv.size(), 1 + 6);
        // The last build's query, as one line.
        const QStringList query = FileText(fixture->folder() + "/zephiron/sql.txt").split("\r\n");
        // sql.txt is written readable by its owner only.
        QCOMPARE(FileMode(fixture->folder() + "/zephiron/sql.txt"), 0600);
        // One query line, then the empty piece after the final CRLF.
        QCOMPARE(query.size(), 2);
        // The request's 01/11/26 and 01/12/26 reach the query as month/day/year.
        QVERIFY(query[0].contains("and (p.datapedido between '11/01/26' and '12/01/26') and "));
        QCOMPARE(query[1], QString());
    }

    void inconsistencyOnTheCentralServersShare()
    {
        // Thousands separators and six decimals; 10000000000 × 29 = 290000000000 forecast, stock
        // 0, so the suggestion is the same. The blank dilution leaves "Diluição:  ".
        QCOMPARE(FileText(inconsistencyFile("servidor")).split("\r\n"),
                 QStringList({"Não foi possível salvar em SUGEST_COMPRA: ", "Codigo: MP0008", "Componente: Zinco Quelato",
                              "Diluição:  ", "Unidade: g", "Consumo total últimos dias: 300.000.000.000,000000",
                              "Consumo médio diário: 10.000.000.000,000000", "Consumo previsto: 290.000.000.000,000000",
                              "Estoque atual: 0,000000", "Sugestão de compra: 290.000.000.000,000000", ""}));
    }

    // The share cannot be reached: the build ends with the error; what it wrote stays.
    void unreachableShareEndsTheBuild()
    {
        DataModule dm;
        ConnectTo(dm, *fixture);
        SuggestionListRecorder list;
        SuggestionRequest request = November;
        // Points the inconsistency file at the "outro" folder, which was never created.
        request.centralServerAddress = "OUTRO";
        try {
            // The error message names the file it could not write, with its full path.
            BuildPurchaseSuggestion(dm, list, request);
            QFAIL("the build went on");
        } catch (const std::runtime_error &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(inconsistencyFile("outro")), error.what());
        }
        // The table is emptied first and materials are stored in the list's order: the five ahead
        // of Zinco are stored, and Ácido, after it, is never reached.
        QCOMPARE(stagedRows().size(), 5); // up to Envelope Sachê
    }

    void periodShorterThanADay()
    {
        DataModule dm;
        ConnectTo(dm, *fixture);
        // Saved first, so the comparisons below show the refused build touched neither the query
        // file nor the table.
        const QString query = FileText(fixture->folder() + "/zephiron/sql.txt");
        const QStringList rows = stagedRows();
        MessageRecorder messages;
        SuggestionListRecorder list;
        // The consumption period starts and ends on 01/11/26, so the build refuses and returns
        // false.
        QVERIFY(!BuildPurchaseSuggestion(dm, list, {"31/12/26", "01/11/26", "01/11/26", "SERVIDOR"}));
        QCOMPARE(messages.messages, QStringList{"O período para o cálculo do consumo médio (de 01/11/26 a 01/11/26) tem "
                                                "menos de um dia. Informe uma data final diferente da inicial."});
        QVERIFY(!list.shown);
        QCOMPARE(stagedRows(), rows);
        QCOMPARE(FileText(fixture->folder() + "/zephiron/sql.txt"), query);
    }

    void dayCounts_data()
    {
        // SupplyDays counts whole days between now and the "until" date.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("until");
        QTest::addColumn<int>("days");
        // From 09:05 on 01/12 to 31/12 is 29 days and 14:55, so 29.
        QTest::newRow("30 days ahead, during the day") << BuiltAt << QDate(2026, 12, 31) << 29;
        QTest::newRow("30 days ahead, at midnight") << QDateTime(QDate(2026, 12, 1), QTime(0, 0)) << QDate(2026, 12, 31)
                                                    << 30;
        // A date in the past still gives a positive count: 26/11 is 5 whole days before 01/12
        // 09:05.
        QTest::newRow("in the past") << BuiltAt << QDate(2026, 11, 26) << 5;
    }
    void dayCounts()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, until);
        QFETCH(int, days);
        QCOMPARE(SupplyDays(now, until), days);
    }

    // The real window: the panel's dates, Enter from the last date to "Montar Relatório", the
    // list, the report "Sugestao", its file, and the list put away.
    void panelReportAndFile()
    {
        // Runs the program itself against the shared fixture, with the clock set again inside the
        // script.
        ScriptedProgram program(*fixture);
        const QString pdf = program.folder() + "/sugestao.pdf";
        const ScriptResult result = program.run(
            "clock 2026-12-01 09:05\noutput pdf " + pdf
            + "\ntype EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\ndump BitBtn24\nclick BitBtn20\n"
              "dump MaskEdit6\ndump MaskEdit5\ndump MaskEdit8\ntype MaskEdit5 01/11/26\n"
              "type MaskEdit8 01/12/26\nkey MaskEdit8 Enter\nkey Form1 Enter\ndump Painel_Sugestao_de_Compra\n"
              "dump Memo4\ndump Memo3\nclick BitBtn24\ndblclick Memo3\ndump Memo4\n");
        QCOMPARE(result.status, 0);
        const QStringList dumps = result.with("DUMP ");
        // Before typing: the Excel button is disabled, the supply date defaults to 31/12/26 and
        // the consumption dates to 01/12/24 and 30/11/26, and the panel is hidden.
        QCOMPARE(dumps.mid(0, 5),
                 QStringList({"BitBtn24 visible=1 enabled=0 text=-> Excel", "MaskEdit6 visible=1 enabled=1 text=31/12/26",
                              "MaskEdit5 visible=1 enabled=1 text=01/12/24", "MaskEdit8 visible=1 enabled=1 text=30/11/26",
                              "Painel_Sugestao_de_Compra visible=0 enabled=1 text="}));
        QVERIFY(dumps[5].startsWith("Memo4 visible=1 "));
        QVERIFY(dumps[6].startsWith("Memo3 visible=1 "));
        QVERIFY(dumps[7].startsWith("Memo4 visible=0 ")); // a double click on the list puts it away
        const QStringList lines = result.with("LINE: ");
        // The two header lines come before the material lines.
        QCOMPARE(lines.mid(0, 2),
                 QStringList({" Componente                         Cons. médio/dia Estoque atual   Cons. previsto  "
                              "Comprar         Unid Preço última compra",
                              " ---------------------------------- --------------- --------------- --------------- "
                              "--------------- ---- ------------------------"}));
        // Below the header, the window lists the same lines as the first build.
        QCOMPARE(lines.mid(2, builtLines.size()), builtLines);
        // Without a central server address the inconsistency goes to this machine's share.
        QVERIFY(QFile::exists(program.folder() + "/zephiron/inconsistencia_2026.12.01_09.05.00.txt"));

        // The PDF text is searched piece by piece; "Total: 6 componente(s)" leaves out the Zinco
        // row and the drops.
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains("Sugestão de Compra"), qPrintable(text));
        for (const QString shown : {"Consumo de 01/11/26 a 01/12/26 - estoque para durar até 31/12/26",
                                     "Cápsula Gelatinosa nº 0", "Dil. (10)", "1.234,50000 / CX", "999.999,000",
                                     "Total: 6 componente(s)"})
            QVERIFY2(text.contains(shown), qPrintable(shown + "\n" + text));
        QVERIFY(!text.contains("Essência"));

        // The CSV file name carries the fixed clock as dd.MM.yy_HH.mm.
        const QString file = program.folder() + "/zephiron/sugest_compra_01.12.26_09.05.csv";
        // A UTF-8 byte order mark, then the first build's CSV lines, each ended by CRLF.
        QCOMPARE(FileText(file), "\xEF\xBB\xBF" + builtCsv.join("\r\n") + "\r\n");
        const QStringList messages = result.with("MESSAGE: ");
        // One message reports the file was written; the other tells the user to open it.
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[0].startsWith("O arquivo do Excel (" + file + ") foi gerado com sucesso! \\r"));
        QVERIFY(messages[1].endsWith("abra o arquivo " + file));
    }
};

QTEST_MAIN(TestPurchaseSuggestion)
#include "test_purchasesuggestion.moc"
