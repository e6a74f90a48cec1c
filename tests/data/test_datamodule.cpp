/*
 * Tests DataModule against a new test database for every test: init builds a TestDatabase and a
 * DataModule and joins them with ConnectTo, and cleanup destroys them again. Each test seeds rows
 * through the fixture's own connection with exec, then drives the module's datasets through open,
 * append, setValue, post and close, and reads the server's rows back with count. The tests cover
 * how new keys are chosen and chosen again when taken, how an edit finds its row, how detail
 * datasets follow the current order, how filters pick rows, and what a refused row writes to the
 * log.
 */
#include "data/connections.h"
#include "data/datamodule.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QTest>

namespace {

// A log sink that keeps each line it is given, in order, so a test can compare the whole
// diagnostic against one list.
struct LineRecorder : LogSink {
    void appendLine(const QString &line) override { lines << line; }
    QStringList lines;
};

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;
    std::unique_ptr<DataModule> dm;

    // Runs on the fixture's connection, not the module's, as another workstation would.
    void exec(const QString &sql) { fixture->db().execute(sql); }
    // Reads the integer column N of the first row, so every statement passed here must alias its
    // count as N.
    int count(const QString &sql) { return fixture->db().query(sql)[0].integer("N"); }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        dm = std::make_unique<DataModule>();
        // From here on, rows posted by the module and rows written by exec are in the same tables,
        // which is what every count check relies on.
        ConnectTo(*dm, *fixture);
    }
    void cleanup()
    {
        // The module goes first, before the fixture it was connected to.
        dm.reset();
        fixture.reset();
    }

    // A new key is one above the highest stored: an empty PARAMESP gives 1, and after the seeded
    // 41 and 7 two appends give 42, 43 and 8, 9. The second append counts the row posted just
    // before it.
    void keysStartAtOneAndFollowTheHighest()
    {
        dm->ParamEsp.open();
        dm->ParamEsp.append();
        QCOMPARE(dm->ParamEsp.integer("CODESPECIFICO"), 1);
        dm->ParamEsp.setValue("USUARIO", "ANA");
        dm->ParamEsp.post();
        QCOMPARE(count("select count(*) N from PARAMESP where CODESPECIFICO = 1 and USUARIO = 'ANA'"), 1);
        dm->ParamEsp.close();

        exec("INSERT INTO RP_LISTPED (CODLISTPED) VALUES (41)");
        exec("INSERT INTO LISTENTR (CODLISTENTR) VALUES (7)");
        for (ClientDataset *d : {&dm->ListPed, &dm->ListEntr}) {
            d->open();
            d->append();
            d->post();
            d->append();
            d->post();
        }
        QCOMPARE(count("select count(*) N from RP_LISTPED where CODLISTPED in (42, 43)"), 2);
        QCOMPARE(count("select count(*) N from LISTENTR where CODLISTENTR in (8, 9)"), 2);
    }

    void emptyTableKeyLookupGivesZero()
    {
        // On an empty table Max gives NULL, which is read as 0.
        dm->KeyLookup("Select Max(CODLISTENTR) as MAIOR from LISTENTR");
        QCOMPARE(dm->LastKeyValue, 0);
        exec("INSERT INTO LISTENTR (CODLISTENTR) VALUES (12)");
        dm->KeyLookup("Select Max(CODLISTENTR) as MAIOR from LISTENTR");
        QCOMPARE(dm->LastKeyValue, 12);
        // The key is taken from the column MAIOR only: under any other alias the result is 0, even
        // though 12 is stored.
        dm->KeyLookup("Select Max(CODLISTENTR) as OUTRO from LISTENTR"); // no MAIOR column
        QCOMPARE(dm->LastKeyValue, 0);
    }

    // Another workstation took the key between the look-up and the post: read it again.
    void takenKeyIsReadAgainAndRetried()
    {
        dm->ListPed.open();
        dm->ListPed.append();
        dm->ListPed.setValue("CLIENTE", "Primeiro");
        dm->ListPed.post(); // key 1
        exec("INSERT INTO RP_LISTPED (CODLISTPED, CLIENTE) VALUES (2, 'Outra estação')");
        dm->ListPed.append(); // counted locally: 2, already taken
        dm->ListPed.setValue("CLIENTE", "Segundo");
        dm->ListPed.post();
        dm->sqlcon1.commit(); // the rows held back go to the server: the second is refused, then retried
        // The refused row got its key again from the server's highest, 2, so it now holds 3.
        QCOMPARE(dm->ListPed.integer("CODLISTPED"), 3);
        QCOMPARE(count("select count(*) N from RP_LISTPED where CODLISTPED = 3 and CLIENTE = 'Segundo'"), 1);
    }

    void editedRowIsUpdatedByItsKey()
    {
        // The doubled quote is the SQL escape, so the stored name is D'ÁVILA and the filter at 704
        // must escape it the same way.
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DESCRICAO) VALUES (5, 'D''ÁVILA', 'x')");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DESCRICAO) VALUES (6, 'BRUNO', 'y')");
        dm->ParamEsp.setCommandText("select * from PARAMESP where USUARIO = 'D''ÁVILA'");
        dm->ParamEsp.open();
        dm->ParamEsp.edit();
        dm->ParamEsp.setValue("DATAINICIAL", QDate(2026, 11, 1));
        dm->ParamEsp.post();
        // The server reads the date literal as month/day/year while displayText shows
        // day/month/year: both stand for 1 November 2026.
        QCOMPARE(count("select count(*) N from PARAMESP where DATAINICIAL = '11/01/26'"), 1);
        QCOMPARE(dm->ParamEsp.displayText("DATAINICIAL"), QString("01/11/26"));
    }

    void orderDetailsFollowTheCurrentOrder()
    {
        exec("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME) VALUES ('01', 1, 'Com fórmulas')");
        exec("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME) VALUES ('01', 2, 'Só revenda')");
        exec("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA) VALUES ('01', 1, 1)");
        exec("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA) VALUES ('01', 1, 2)");
        exec("INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE) VALUES ('01', 1, 1, 'Cafeína')");
        exec("INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE) VALUES ('01', 1, 2, 'Melatonina')");
        exec("INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD) VALUES ('01', 2, 'RV1')");
        exec("INSERT INTO ENTREGAR (ESTACAO, PEDIDO, SEDEX_DOMICILIO) VALUES ('01', 2, 'D')");

        // An order that matches nothing leaves every detail dataset closed.
        dm->Pedidos.setCommandText("Select * from PEDIDOS where NPEDIDO = 99");
        dm->Pedidos.open(); // no rows: no detail loading
        QVERIFY(!dm->Pediform.active());
        dm->Pedidos.close();

        dm->Pedidos.setCommandText("Select * from PEDIDOS order by NPEDIDO");
        dm->Pedidos.open();
        // Order 1, first by NPEDIDO, has two formulas, no resale items and no delivery row.
        QCOMPARE(dm->Pediform.recordCount(), 2);
        // The components are those of the whole order, the same for each of its formulas.
        QCOMPARE(dm->Compedid.recordCount(), 2);
        dm->Pediform.next();
        QCOMPARE(dm->Compedid.recordCount(), 2);
        QCOMPARE(dm->Itens.recordCount(), 0);

        // Order 2 has one item and a delivery marked D, but no formulas.
        dm->Pedidos.next();
        QCOMPARE(dm->Pediform.recordCount(), 0);
        QCOMPARE(dm->Itens.recordCount(), 1);
        QCOMPARE(dm->Entregar.text("SEDEX_DOMICILIO"), QString("D"));
        QCOMPARE(dm->Compedid.recordCount(), 2); // left from the last order that had formulas

        dm->Pedidos.close();
        // Closing the master closes each detail with it.
        QVERIFY(!dm->Pediform.active() && !dm->Compedid.active() && !dm->Itens.active());
    }

    void filtersSelectTheUsersRows()
    {
        exec("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, OBSERVACAO) VALUES (1, 'ana', 'Data Pedido')");
        exec("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, OBSERVACAO) VALUES (2, 'ANA', 'Não Quitados')");
        exec("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, OBSERVACAO) VALUES (3, 'BRUNO', 'Data Pedido')");
        exec("INSERT INTO RP_LISTPED (CODLISTPED, USUARIO, OBSERVACAO) VALUES (4, 'D''ÁVILA', 'Data Pedido')");
        dm->ListPed.open();
        // Only row 1 passes: row 2 is ANA too but has another OBSERVACAO, and UPPER makes the
        // lowercase 'ana' match.
        dm->ListPed.setFilter("(UPPER(USUARIO) = 'ANA') and OBSERVACAO = 'Data Pedido'");
        dm->ListPed.setFiltered(true);
        QCOMPARE(dm->ListPed.recordCount(), 1);
        QCOMPARE(dm->ListPed.integer("CODLISTPED"), 1);
        // Changing the filter while filtering is on applies at once, without calling setFiltered
        // again.
        dm->ListPed.setFilter("(UPPER(USUARIO) = 'D''ÁVILA') and  (OBSERVACAO = 'Data Pedido')");
        QCOMPARE(dm->ListPed.recordCount(), 1);
        dm->ListPed.setFiltered(false);
        QCOMPARE(dm->ListPed.recordCount(), 4);
        // An expression with nothing after the operator is refused when the filter is built.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RowFilter("USUARIO = "));
    }

    void refusedStatementRowWritesItsDiagnostic()
    {
        LineRecorder memo;
        dm->log = &memo;
        dm->sessionUser = "GERENTE";
        dm->reportTitle = "Não Quitado";
        exec("INSERT INTO RP_FECONV (CODIGO) VALUES (1)");
        // The diagnostic takes the agreement, label count, formula price and period from this
        // single row, not from the refused one.
        dm->OpenCDS2("select cast('Banco do Povo' as varchar(40)) CONVENIO, 2 QDEROTULOS, 35.5 PRECOFORMULA, "
                     "cast('11/01/26' as date) DATAINICIAL, cast('11/30/26' as date) DATAFINAL from RDB$DATABASE");
        dm->FeConv.open();
        dm->FeConv.append();
        dm->FeConv.setValue("CODIGO", 1); // taken: the server refuses the row
        dm->FeConv.setValue("CLIENTE", "José");
        dm->FeConv.setValue("PRUNIT", 17.75);
        dm->FeConv.post();
        dm->FeConv.close(); // the row goes with its block; the error goes no further
        // Fields the row never set print empty. PrecoUnit is the 17.75 posted, written with a
        // comma, while Preco Total is the 35.5 of the OpenCDS2 row, and the period dates show as
        // day/month/year.
        QCOMPARE(memo.lines, QStringList({" ", "Codigo..........: 1", "Usuario.........: GERENTE",
                                          "Observação......: Não Quitado", "Convênio........: Banco do Povo",
                                          "Cliente.........: José", "Telefone........: ", "Pedido..........: ",
                                          "Data............: ", "Formula.........: ", "QDE.............: 2",
                                          "PrecoUnit.......: 17,75", "Preco Total.....: 35,50",
                                          "Data Inicial....: 01/11/26", "Data Final......: 30/11/26"}));

        // A result set without QDEROTULOS: the diagnostic stops there and the error goes on.
        memo.lines.clear();
        // This row has no QDEROTULOS, so the lines stop after Formula and close rethrows the
        // refusal.
        dm->OpenCDS2("select 'Banco do Povo' CONVENIO from RDB$DATABASE");
        dm->FeConv.open();
        dm->FeConv.append();
        dm->FeConv.setValue("CODIGO", 1);
        dm->FeConv.post();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm->FeConv.close());
        QCOMPARE(memo.lines.last(), QString("Formula.........: "));
    }

    void storeNumberShowsItsPunctuation()
    {
        // The fourteen digits fill the 0 and 9 places in order, and each backslash-escaped
        // character is inserted as it stands: 12345678000195 becomes 12.345.678/0001-95.
        QCOMPARE(ApplyEditMask("00\\.000\\.000\\/0000\\-99;0;_", "12345678000195"), QString("12.345.678/0001-95"));
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "test_datamodule.moc"
