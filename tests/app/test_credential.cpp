/*
 * Checks EncodeCredential against fixed encodings and checks its bit helpers. Each input byte
 * becomes two letters from A to P, one letter for each four bits, after the bits are rotated
 * across the whole byte string. The empty string gives the empty string.
 */
#include "app/credential.h"

#include <QTest>

class TestCredential : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("worked example") << "abc" << "BLBDAL";
        QTest::newRow("one letter") << "A" << "AK";
        QTest::newRow("empty") << "" << "";
        // Á is the single byte 193 = 11000001, rotated 00001110 = 14.
        QTest::newRow("byte above 127") << QString::fromUtf8("Á") << "AO";
        // The rotation carries the first three bits of the first byte to the last one.
        QTest::newRow("two letters") << "AB" << "BCAK";
    }
    void encodings()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(EncodeCredential(text), encoded);
    }

    void everyCharacterCounts()
    {
        const QString longName = "ABCDEFGHIJKLMNOPQRST";
        const QString encoded = EncodeCredential(longName);
        QCOMPARE(encoded.size(), 2 * longName.size());
        // Changing only the twentieth character changes the output, so the last byte is not
        // dropped from the encoding.
        QVERIFY(encoded != EncodeCredential(longName.left(19) + "U"));
        // A to P are sixteen letters, one for each value of four bits.
        for (QChar c : encoded)
            QVERIFY(c >= 'A' && c <= 'P');
    }

    void helpers()
    {
        QCOMPARE(ByteToBits(0), QString("00000000"));
        QCOMPARE(ByteToBits(5), QString("00000101"));
        QCOMPARE(ByteToBits(255), QString("11111111"));
        // BitsToByte accepts strings shorter than eight bits and reads them as binary: "101" is 5.
        QCOMPARE(BitsToByte("101"), 5);
        QCOMPARE(BitsToByte("00011011"), 27);
        // Letters come high four bits first and A stands for 0, so the rotated byte 14 of the Á
        // row gives "AO".
        QCOMPARE(NibbleLetters(QByteArray("\x1b\x13\x0b")), QString("BLBDAL"));
    }
};

QTEST_GUILESS_MAIN(TestCredential)
#include "test_credential.moc"
