// The encoding of user names and passwords, from any text: two letters "A" to "P" per byte
// in the Windows character set, and nothing lost (decoding gives the bytes back), so that
// two different names never share a code.
#include "app/credential.h"
#include "platform/cp1252.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The inverse of the encoding: letters to bytes, the bytes back in their order, the bits
// turned back by three places.
QByteArray Decode(const QString &letters)
{
    QString bits;
    for (qsizetype i = letters.size() - 2; i >= 0; i -= 2)
        bits += ByteToBits((letters[i].unicode() - u'A') * 16 + (letters[i + 1].unicode() - u'A'));
    const QString original = bits.right(3) + bits.left(bits.size() - 3);
    QByteArray bytes;
    for (qsizetype i = 0; i + 8 <= original.size(); i += 8)
        bytes.append(char(BitsToByte(original.mid(i, 8))));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray bytes = ToWindows1252(text);
    const QString code = EncodeCredential(text);
    Require(code.size() == 2 * bytes.size());
    for (QChar c : code)
        Require(c >= u'A' && c <= u'P');
    Require(Decode(code) == bytes);
    if (size > 0)
        Require(ByteToBits(data[0]).size() == 8 && BitsToByte(ByteToBits(data[0])) == data[0]);
    return 0;
}
