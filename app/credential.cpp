/*
 * Encodes a text as letters "A" to "P": its Windows-1252 bytes are joined into one bit string,
 * rotated left by three bits, cut back into bytes from the end, and each byte is written as two
 * letters.
 */
#include "app/credential.h"

#include "platform/cp1252.h"

QString ByteToBits(int value)
{
    QString digits;
    if (value == 0)
        digits = QStringLiteral("00000000");
    while (value >= 1) {
        digits.prepend(value % 2 ? u'1' : u'0');
        value /= 2;
    }
    // Values above 255 keep only their low eight bits; for example, 5 gives "101", padded to
    // "00000101".
    digits = digits.right(8);
    while (digits.size() < 8)
        digits.prepend(u'0');
    return digits;
}

int BitsToByte(const QString &digits)
{
    int value = 0;
    for (QChar digit : digits)
        value = value * 2 + (digit == u'1' ? 1 : 0);
    return value;
}

QString NibbleLetters(const QByteArray &bytes)
{
    QString letters;
    for (char b : bytes) {
        const auto v = static_cast<unsigned char>(b);
        // High nibble first, so 0x4A gives "E" then "K".
        letters += QChar(u'A' + (v >> 4));
        letters += QChar(u'A' + (v & 0x0F));
    }
    return letters;
}

QString EncodeCredential(const QString &text)
{
    QString bits;
    for (char b : ToWindows1252(text))
        bits += ByteToBits(static_cast<unsigned char>(b));
    if (bits.isEmpty())
        return QString();
    const QString rotated = bits.mid(3) + bits.left(3);

    // The bytes of the rotated bits, taken from the last to the first.
    QByteArray output;
    QString group;
    // The bit count is a multiple of eight, so no partial group is left, and the output bytes come
    // out in reverse order.
    for (qsizetype i = rotated.size() - 1; i >= 0; --i) {
        group.prepend(rotated[i]);
        if (group.size() == 8) {
            output.append(char(BitsToByte(group)));
            group.clear();
        }
    }
    return NibbleLetters(output);
}
