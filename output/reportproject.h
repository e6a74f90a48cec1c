#pragma once
// The report project: every named report's bands and elements, read from a text file
// that a person can edit (the format is described at the top of Korvinet.rav).
#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// A chart of the report's rows: a bar per row, drawn where its element stands once the rows
// are all laid out (a summary band).
struct ChartSpec {
    enum Kind {
        Pareto, // vertical bars by falling value, coloured by class, the cumulative share as a line
        Bars    // horizontal bars by falling value, each with its amount
    } kind = Bars;
    QString valueColumn;
    QString classColumn;      // Pareto: each bar's class (A, B, C...)
    QString countColumn;      // Bars: how many (orders...) the value is over, shown beside it
    QStringList limits;       // Pareto: CONNECTION.COLUMN of each dashed share line (%)
    bool share = false;       // Bars: each bar's share of the total beside its amount
    bool mean = false;        // Bars: a dashed line at the total over the counts
    QString itemsHeading;     // Pareto: the class table's heading for the number of bars
    QString valueHeading;     // Pareto: the class table's heading for their values
    QString title;            // over the chart; nothing is drawn, title included, without rows
    QString rowsConnection;   // the bars are this connection's rows, not the report's
    bool percent = false;     // Bars: the values are shares, written "12,5 %"
    int few = 0;              // Bars: a count up to this is marked "*", with a note under the chart
    QString countNoun;        // Bars: what the count counts ("pedidos")
};

struct ReportElement {
    enum Kind { Text, Line, Box, Chart } kind = Text;
    double x = 0, y = 0, w = 0, h = 0; // millimetres from the band's top-left corner
    QString text;                      // a template: literal text and {placeholders}
    bool bold = false;
    bool italic = false;
    double size = 0; // points; 0 takes the report's font size
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;
    bool border = false;
    QColor fill;
    ChartSpec chart; // charts: what they draw; `text` is the template of each bar's name
};

struct ReportBand {
    enum Kind { Title, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, Summary } kind = Detail;
    double height = 0;
    QString column;      // group bands: the column whose change breaks the group
    bool repeat = false; // group headers: repeated at the top of each new page
    std::vector<ReportElement> elements;
};

// Another connection's rows matched to the report's rows: {CONNECTION.COLUMN} reads the
// row whose key equals the report row's column, capitals and small letters alike.
struct ReportLink {
    QString connection;
    QString key;    // the column of the linked connection
    QString column; // the column of the report's dataset
};

struct ReportDefinition {
    QString name;
    QString dataset; // the data connection whose rows the detail band prints
    std::vector<ReportLink> links;
    bool landscape = false;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 8;
    std::vector<ReportBand> bands;

    const ReportBand *band(ReportBand::Kind kind, const QString &column = QString()) const;
    // The group columns, outermost first, in the order of their headers.
    QStringList groupColumns() const;
};

class ReportProjectError : public std::runtime_error {
public:
    explicit ReportProjectError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

class ReportProject {
public:
    // Raises ReportProjectError naming the file and, for a mistake in it, the line.
    static ReportProject load(const QString &path);
    static ReportProject parse(const QString &text, const QString &source);

    const ReportDefinition *report(const QString &name) const;
    QStringList reportNames() const { return reports_.keys(); }

private:
    QMap<QString, ReportDefinition> reports_;
};
