#pragma once
// The shared formatting helpers: every number and date shown to the user or pasted into
// a statement goes through these. Patterns are the system's own: "0" a digit always shown,
// "#" a digit shown when significant, "," grouping, "." the decimal point; dates "dd/mm/yy",
// "mm/dd/yy", "yyyy-mm-dd", hours "hh:nn".
#include <QDateTime>
#include <QString>

#include <stdexcept>

struct NumberSeparators {
    QChar decimal;
    QChar group; // a null QChar: no grouping
};

// The workstation's separators: pt-BR (decimal comma, grouping dot) unless changed.
NumberSeparators WorkstationSeparators();
void SetWorkstationSeparators(NumberSeparators separators);

QString FormatFloat(const QString &pattern, double value, NumberSeparators separators);
QString FormatFloat(const QString &pattern, double value);
// For SQL text: a point as decimal separator and no grouping.
QString FormatFloatSql(const QString &pattern, double value);

// Tokens: yyyy yy mm m dd d hh h nn n ss s zzz; anything else is written as it stands.
QString FormatDateTime(const QString &pattern, const QDateTime &moment);
QString FormatDate(const QString &pattern, const QDate &date);
QString FormatTime(const QString &pattern, const QTime &time);

// A typed date or hour that is not valid ("  /  /  ", 31/02/24).
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// "dd/mm/yy" (also d/m/yyyy); a two-digit year falls within 50 years of today.
QDate ParseShortDate(const QString &text);
// "hh:nn"
QTime ParseShortTime(const QString &text);

// Texts pasted between single quotes into a statement: every quote doubled.
QString SqlQuote(const QString &text);
