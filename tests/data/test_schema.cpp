/*
 * Checks that each hand-written column list matches the columns the schema script declares for its
 * table, in number and order, and that a script is split into statements with comments and
 * terminating semicolons removed.
 */
#include "data/columns.h"
#include "data/schema.h"

#include <QTest>

class TestSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The column lists compose statements; they must name the script's columns in its order.
    void columnListsAgreeWithScript_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("constant");
        QTest::addColumn<int>("count");
        // Each row gives the table name, the constant naming its columns, and the count the script
        // should declare.
        QTest::newRow("PARAMESP") << "PARAMESP" << ParamEspColumns << 8;
        QTest::newRow("USUARIOS") << "USUARIOS" << UsuariosColumns << 9;
        QTest::newRow("DADOSGER") << "DADOSGER" << DadosGerColumns << 53;
        QTest::newRow("PEDIDOS") << "PEDIDOS" << PedidosColumns << 62;
        QTest::newRow("PEDIFORM") << "PEDIFORM" << PediformColumns << 54;
        QTest::newRow("COMPEDID") << "COMPEDID" << CompedidColumns << 37;
        QTest::newRow("ENTREGAR") << "ENTREGAR" << EntregarColumns << 16;
        QTest::newRow("ITENS") << "ITENS" << ItensColumns << 32;
        QTest::newRow("PAGPEDID") << "PAGPEDID" << PagPedidColumns << 19;
        QTest::newRow("COMPONEN") << "COMPONEN" << ComponenColumns << 63;
    }
    void columnListsAgreeWithScript()
    {
        QFETCH(QString, table);
        QFETCH(QString, constant);
        QFETCH(int, count);
        const QStringList columns = SchemaColumns(table);
        QCOMPARE(columns.size(), count);
        // Joined with ", ", the script's columns must equal the constant character for character,
        // so spacing and order both count.
        QCOMPARE(constant, columns.join(", "));
    }

    void scriptSplitsIntoStatements()
    {
        // Semicolons inside a comment or a quoted string must not end a statement, a doubled quote
        // stays in its string, and the last statement needs no semicolon.
        const QStringList statements = SplitSqlScript(
            "-- a comment; with a semicolon\nCREATE TABLE A (X VARCHAR(2));\n"
            "INSERT INTO A VALUES ('a;b'); -- trailing\nINSERT INTO A VALUES ('it''s')");
        QCOMPARE(statements, QStringList({"CREATE TABLE A (X VARCHAR(2))", "INSERT INTO A VALUES ('a;b')",
                                          "INSERT INTO A VALUES ('it''s')"}));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
