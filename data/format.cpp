/*
 * Turns numbers and dates into text by the system's own patterns, and parses typed short dates and
 * hours back. FormatFloat picks one section of a positive;negative;zero pattern. ParseSection
 * reads that section into literal text and digit counts, RoundedDigits rounds the value from its
 * decimal text, and FormatSection assembles the digits, grouping, fraction and sign. The
 * separators are one process-wide value: the two-argument FormatFloat reads it and
 * SetWorkstationSeparators replaces it. Dates and hours are written token by token, and parsing
 * accepts plain ASCII digits only, throwing ConversionError on anything invalid.
 */
#include "data/format.h"

#include "platform/clock.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Starts as decimal comma and grouping dot; SetWorkstationSeparators changes what every later
// two-argument FormatFloat call uses.
NumberSeparators workstation{u',', u'.'};

struct Section {
    QString prefix;        // literal text before the first digit placeholder
    QString suffix;        // literal text after the last one
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
};

// The body runs from the first placeholder to the last, and everything outside it is literal.
// Example "R$ #,##0.00": prefix "R$ ", grouping on, minIntegerDigits 1, minDecimals and
// maxDecimals 2. With no placeholder at all, first ends at the size and last stays at size - 1, so
// the whole text is the prefix and the body is empty.
Section ParseSection(const QString &pattern)
{
    Section s;
    const auto isPlaceholder = [](QChar c) { return c == u'0' || c == u'#' || c == u',' || c == u'.'; };
    qsizetype first = 0;
    while (first < pattern.size() && !isPlaceholder(pattern[first]))
        ++first;
    qsizetype last = pattern.size() - 1;
    while (last >= first && !isPlaceholder(pattern[last]))
        --last;
    s.prefix = pattern.left(first);
    s.suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QString integerPart = point < 0 ? body : body.left(point);
    const QString fractionPart = point < 0 ? QString() : body.mid(point + 1);
    s.grouping = integerPart.contains(u',');
    s.minIntegerDigits = int(integerPart.count(u'0'));
    // Each '0' or '#' after the point allows one more decimal, and minDecimals follows the
    // position of the last '0': "0.0#" shows one to two decimals.
    for (qsizetype i = 0; i < fractionPart.size(); ++i) {
        if (fractionPart[i] == u'0' || fractionPart[i] == u'#') {
            ++s.maxDecimals;
            if (fractionPart[i] == u'0')
                s.minDecimals = s.maxDecimals;
        }
    }
    return s;
}

// The digits of |value| rounded half away from zero to `decimals` places, taken from its
// 15 significant decimal digits (so 2.675 rounds to 2.68, as a person expects).
QString RoundedDigits(double value, int decimals, qsizetype *integerDigits)
{
    char buffer[64];
    // %.14e gives one digit before the point and fourteen after, 15 significant digits; the sign
    // is dropped and FormatSection adds it back. Example: 2.675 prints "2.67500000000000e+00",
    // mantissa "267500000000000", exponent 0.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(u'e');
    QString mantissa = text.left(e);
    mantissa.remove(u'.');
    const int exponent = text.mid(e + 1).toInt();

    // Align the digits so that the integer part has exponent + 1 digits.
    QString digits = mantissa;
    // Continuing the example: intCount 1 and decimals 2 give keep 3, digits[3] is '5', so "267"
    // becomes "268". For 0.05 (exponent -2) two zeros are prepended, so the first digit stands for
    // the units.
    int intCount = exponent + 1;
    if (intCount <= 0) {
        digits = QString(-intCount + 1, u'0') + digits;
        intCount = 1;
    }
    const qsizetype keep = intCount + decimals;
    // Pads with zeros so the digit after the kept ones exists even when more decimals are asked
    // than the 15 digits supply.
    if (digits.size() < keep + 1)
        digits += QString(keep + 1 - digits.size(), u'0');
    const bool roundUp = digits[keep] >= u'5';
    digits.truncate(keep);
    // Carry: trailing 9s turn to 0, and if all kept digits were 9 a leading 1 widens the integer
    // part. 9.996 at two places gives "1000" with intCount 2, that is 10.00.
    if (roundUp) {
        qsizetype i = keep - 1;
        while (i >= 0 && digits[i] == u'9') {
            digits[i] = u'0';
            --i;
        }
        if (i < 0) {
            digits.prepend(u'1');
            ++intCount;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
        }
    }
    *integerDigits = intCount;
    return digits;
}

QString FormatSection(const Section &s, double value, NumberSeparators separators, bool withSign)
{
    qsizetype intCount = 0;
    const QString digits = RoundedDigits(value, s.maxDecimals, &intCount);
    QString integerPart = digits.left(intCount);
    QString fraction = digits.mid(intCount);

    // Integer zeros are stripped, and a lone "0" is emptied, so only the section's '0'
    // placeholders decide what shows: 0.5 under "#.##" gives ",5".
    while (integerPart.size() > 1 && integerPart[0] == u'0')
        integerPart.remove(0, 1);
    if (integerPart == u"0")
        integerPart.clear();
    if (integerPart.size() < s.minIntegerDigits)
        integerPart = QString(s.minIntegerDigits - integerPart.size(), u'0') + integerPart;
    while (fraction.size() > s.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    // Separators go in from the right, every three digits: "1234567" becomes "1.234.567".
    // FormatFloatSql passes a null group, so none are added.
    if (s.grouping && !separators.group.isNull())
        for (qsizetype i = integerPart.size() - 3; i > 0; i -= 3)
            integerPart.insert(i, separators.group);

    QString result = integerPart;
    if (!fraction.isEmpty())
        result += separators.decimal + fraction;
    // Tested on the rounded digits, so -0.001 under "0.00" shows "0,00" without a minus sign.
    const bool isZero = std::all_of(digits.cbegin(), digits.cend(), [](QChar d) { return d == u'0'; });
    if (withSign && value < 0 && !isZero)
        result.prepend(u'-');
    return s.prefix + result + s.suffix;
}

int TwoDigitYear(int yy)
{
    // The year lands in the hundred years from the threshold on. A current year of 2024 gives
    // threshold 1974: 80 becomes 1980 and 30 becomes 2030.
    const int threshold = Today().year() - 50;
    int year = (threshold / 100) * 100 + yy;
    if (year < threshold)
        year += 100;
    return year;
}

bool ParseNumberPart(const QString &part, int *out)
{
    // Spaces around a part are ignored, and a blank part fails, which rejects "  /  /  ".
    const QString t = part.trimmed();
    if (t.isEmpty())
        return false;
    // Plain digits only: another script's digits ("٢٦") would convert to 0.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    *out = t.toInt();
    return true;
}

} // namespace

NumberSeparators WorkstationSeparators() { return workstation; }
void SetWorkstationSeparators(NumberSeparators separators) { workstation = separators; }

QString FormatFloat(const QString &pattern, double value, NumberSeparators separators)
{
    // Up to three sections: positive;negative;zero.
    const QStringList sections = pattern.split(u';');
    // The zero section applies only to an exact 0.0, and the negative one only below zero, each
    // only when present and non-empty. Neither gets a minus sign, since the section text shows the
    // sign itself: "0.00;(0.00)" formats -1.5 as "(1,50)".
    if (sections.size() >= 3 && value == 0.0 && !sections[2].isEmpty())
        return FormatSection(ParseSection(sections[2]), value, separators, false);
    if (sections.size() >= 2 && value < 0 && !sections[1].isEmpty())
        return FormatSection(ParseSection(sections[1]), value, separators, false);
    return FormatSection(ParseSection(sections[0]), value, separators, true);
}

QString FormatFloat(const QString &pattern, double value)
{
    return FormatFloat(pattern, value, workstation);
}

QString FormatFloatSql(const QString &pattern, double value)
{
    // Gives a numeric literal: 1234.5 under "0.00" becomes "1234.50".
    return FormatFloat(pattern, value, NumberSeparators{u'.', QChar()});
}

namespace {

// Dates and hours are formatted from their parts: building a local date-time for each value
// would consult the time zone every time.
QString FormatParts(const QString &pattern, const QDate &d, const QTime &t)
{
    // Tokens match case-insensitively, and yyyy is tried before yy. 'm' is always the month and
    // 'n' the minute. A single letter writes the number unpadded and a doubled one writes two
    // digits, so "d/m" writes 5/3. A lone 'y' or 'z' is copied like any other character.
    QString out;
    out.reserve(pattern.size() + 4);
    // Writes only the last two decimal digits of v, always exactly two characters.
    const auto two = [&out](int v) {
        out += QChar(u'0' + v / 10 % 10);
        out += QChar(u'0' + v % 10);
    };
    const auto startsWith = [&pattern](qsizetype at, const char16_t *token, qsizetype length) {
        return pattern.mid(at, length).compare(QStringView(token, length), Qt::CaseInsensitive) == 0;
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i].toLower().unicode();
        if (c == u'y' && startsWith(i, u"yyyy", 4)) {
            out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (c == u'y' && startsWith(i, u"yy", 2)) {
            two(d.year() % 100);
            i += 2;
        } else if (c == u'z' && startsWith(i, u"zzz", 3)) {
            out += QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
            i += 3;
        } else if (c == u'm' || c == u'd' || c == u'h' || c == u'n' || c == u's') {
            const int value = c == u'm' ? d.month() : c == u'd' ? d.day() : c == u'h' ? t.hour()
                              : c == u'n' ? t.minute() : t.second();
            if (i + 1 < pattern.size() && pattern[i + 1].toLower() == QChar(c)) {
                two(value);
                i += 2;
            } else {
                out += QString::number(value);
                i += 1;
            }
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

} // namespace

QString FormatDateTime(const QString &pattern, const QDateTime &moment)
{
    return FormatParts(pattern, moment.date(), moment.time());
}

QString FormatDate(const QString &pattern, const QDate &date)
{
    return FormatParts(pattern, date, QTime(0, 0));
}

QString FormatTime(const QString &pattern, const QTime &time)
{
    // A fixed date fills the date parts, so date tokens in an hour pattern print that day.
    return FormatParts(pattern, QDate(1899, 12, 30), time);
}

QDate ParseShortDate(const QString &text)
{
    // Exactly three '/' parts of plain digits, day first. A year of one or two characters goes
    // through TwoDigitYear, while a longer one is taken as typed. QDate rejects impossible days
    // such as 31/02.
    const QStringList parts = text.split(u'/');
    int day = 0, month = 0, year = 0;
    if (parts.size() == 3 && ParseNumberPart(parts[0], &day) && ParseNumberPart(parts[1], &month)
        && ParseNumberPart(parts[2], &year)) {
        if (parts[2].trimmed().size() <= 2)
            year = TwoDigitYear(year);
        const QDate date(year, month, day);
        if (date.isValid())
            return date;
    }
    throw ConversionError(QStringLiteral("'%1' não é uma data válida.").arg(text));
}

QTime ParseShortTime(const QString &text)
{
    const QStringList parts = text.split(u':');
    int hour = 0, minute = 0;
    // Exactly two parts; QTime rejects an hour above 23 or a minute above 59.
    if (parts.size() == 2 && ParseNumberPart(parts[0], &hour) && ParseNumberPart(parts[1], &minute)) {
        const QTime time(hour, minute);
        if (time.isValid())
            return time;
    }
    throw ConversionError(QStringLiteral("'%1' não é um horário válido.").arg(text));
}

QString SqlQuote(const QString &text)
{
    // Only quotes are doubled, "it's" becoming "it''s"; the caller writes the surrounding quotes.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return quoted;
}
