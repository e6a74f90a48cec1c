// The dates ("dd/mm/yy") and hours ("hh:nn") typed into the edits, from any text: each is
// refused with ConversionError or read as a valid value that reads back the same, and only
// plain digits, separators and white space are ever accepted.
#include "data/format.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool OnlyDigitsAnd(const QString &text, QChar separator)
{
    for (QChar c : text)
        if (!(c >= u'0' && c <= u'9') && c != separator && !c.isSpace())
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QDate date = ParseShortDate(text);
        Require(date.isValid());
        Require(OnlyDigitsAnd(text, u'/'));
        Require(ParseShortDate(FormatDate(QStringLiteral("dd/mm/yyyy"), date)) == date);
    } catch (const ConversionError &) {
    }
    try {
        const QTime time = ParseShortTime(text);
        Require(time.isValid());
        Require(OnlyDigitsAnd(text, u':'));
        Require(ParseShortTime(FormatTime(QStringLiteral("hh:nn"), time)) == time);
    } catch (const ConversionError &) {
    }
    return 0;
}
