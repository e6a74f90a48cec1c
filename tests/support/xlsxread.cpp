/*
 * Reads an .xlsx workbook by extracting three parts with the unzip command and parsing each with
 * QXmlStreamReader: the shared strings, the styles and the first worksheet. Styles turns
 * styles.xml into a flat list indexed like a cell's s attribute, with the font and number format
 * already merged in. ReadXlsx copies that style onto each cell as the cell starts. It then fills
 * the value from a <v> or inline <t> element and stores the cell when its end tag arrives.
 */
#include "tests/support/xlsxread.h"

#include <QList>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <stdexcept>

namespace {

// One part of the package; empty when the package has no such part.
QByteArray Part(const QString &path, const QString &name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
    // Waits up to 30 seconds. A process that fails to start or does not finish raises an error. A
    // nonzero exit, as when the part is absent, yields an empty array.
    if (!unzip.waitForFinished(30000))
        throw std::runtime_error("unzip did not run on " + path.toStdString());
    return unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

QStringList SharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // Each <si> opens a new string, and every <t> inside it is appended. A string split over
        // several rich-text runs therefore reads as one.
        if (reader.isStartElement() && reader.name() == u"si")
            strings << QString();
        else if (reader.isStartElement() && reader.name() == u"t" && !strings.isEmpty())
            strings.last() += reader.readElementText();
    }
    return strings;
}

// The format codes the numbers can carry without a <numFmt> of their own.
QString BuiltInFormat(int id)
{
    // Only ids 14 and 22 are mapped; any other built-in id gives an empty format, which reads as
    // general.
    switch (id) {
    case 14:
        return QStringLiteral("mm-dd-yy");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    default:
        return QString();
    }
}

struct Style {
    bool bold = false;
    QString fontName;
    double fontSize = 0;
    QString numberFormat;
    QString alignment;
};

// The cell styles (cellXfs) of styles.xml, each with its font and number format resolved.
QList<Style> Styles(const QByteArray &xml)
{
    QMap<int, QString> numberFormats;
    QList<Style> fonts; // only the font members
    QList<QPair<int, Style>> styles; // font index, the rest
    QXmlStreamReader reader(xml);
    // The flags track the current section, because <xf> also appears under cellStyleXfs and <font>
    // under dxfs, and those must not be counted.
    bool inFonts = false, inCellXfs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto name = reader.name();
        if (reader.isEndElement()) {
            if (name == u"fonts")
                inFonts = false;
            else if (name == u"cellXfs")
                inCellXfs = false;
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (name == u"numFmt")
            numberFormats[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
        else if (name == u"fonts")
            inFonts = true;
        else if (name == u"cellXfs")
            inCellXfs = true;
        else if (inFonts && name == u"font")
            fonts << Style{};
        else if (inFonts && name == u"b" && !fonts.isEmpty())
            fonts.last().bold = a.value("val") != u"0";
        else if (inFonts && name == u"sz" && !fonts.isEmpty())
            fonts.last().fontSize = a.value("val").toDouble();
        else if (inFonts && name == u"name" && !fonts.isEmpty())
            fonts.last().fontName = a.value("val").toString();
        else if (inCellXfs && name == u"xf") {
            const int id = a.value("numFmtId").toInt();
            Style style;
            // A custom <numFmt> wins over the built-in table for the same id. numFmts precede
            // cellXfs in styles.xml, so the map is complete by the time the xf elements arrive.
            style.numberFormat = numberFormats.value(id, BuiltInFormat(id));
            styles << qMakePair(a.value("fontId").toInt(), style);
        } else if (inCellXfs && name == u"alignment" && !styles.isEmpty())
            styles.last().second.alignment = a.value("horizontal").toString();
    }
    // An empty font list is treated as unreadable, since every style falls back to the first font.
    if (reader.hasError() || fonts.isEmpty())
        throw std::runtime_error("styles.xml cannot be read");
    QList<Style> resolved;
    for (const auto &[font, style] : styles) {
        Style s = style;
        // A fontId past the end of the list falls back to the first font.
        const Style f = fonts.value(font, fonts.first());
        s.bold = f.bold;
        s.fontName = f.fontName;
        s.fontSize = f.fontSize;
        resolved << s;
    }
    return resolved;
}

// "AB12" -> (12, 28)
QPair<int, int> Address(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter()) {
        // Base 26 with A as 1: for "AB12" the column is 1 * 26 + 2 = 28, and the digits after the
        // letters give row 12.
        column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {reference.mid(i).toInt(), column};
}

} // namespace

bool XlsxCell::isDate() const
{
    // A format containing both d and y counts as a date format, so "mm-dd-yy" and "dd/mm/yy"
    // qualify while "0.00" does not.
    return kind == Number && numberFormat.contains(u'd') && numberFormat.contains(u'y');
}

// Truncating the serial to qint64 drops the time of day, so 45000.75 becomes day 45000.
QDate XlsxCell::date() const
{
    // The sheet counts days from 30/12/1899 (for every date after February 1900).
    return isDate() ? QDate(1899, 12, 30).addDays(qint64(number)) : QDate();
}

QStringList XlsxSheet::rowTexts(int row) const
{
    // Finds the row's highest column by scanning every cell; a row with no cells yields an empty
    // list.
    int last = 0;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        if (it.key().first == row)
            last = std::max(last, it.key().second);
    QStringList texts;
    for (int c = 1; c <= last; ++c)
        texts << cell(row, c).text;
    return texts;
}

XlsxSheet ReadXlsx(const QString &path)
{
    // A missing first sheet is fatal. Missing shared strings or styles just read as empty XML, and
    // an empty styles.xml then fails in Styles because it has no font.
    const QByteArray sheetXml = Part(path, "xl/worksheets/sheet1.xml");
    if (sheetXml.isEmpty())
        throw std::runtime_error(path.toStdString() + " has no first sheet");
    const QStringList strings = SharedStrings(Part(path, "xl/sharedStrings.xml"));
    const QByteArray stylesXml = Part(path, "xl/styles.xml");

    const QList<Style> styles = Styles(stylesXml);

    XlsxSheet sheet;
    QXmlStreamReader reader(sheetXml);
    XlsxCell cell;
    QPair<int, int> address;
    QString type;
    bool inCell = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.isStartElement() && reader.name() == u"col") {
            const double width = a.value("width").toDouble();
            // A <col> covers columns min to max inclusive, each given the same width.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                sheet.columnWidths[c] = width;
        } else if (reader.isStartElement() && reader.name() == u"c") {
            inCell = true;
            address = Address(a.value("r"));
            type = a.value("t").toString();
            // A cell without an s attribute reads style index 0, and an index past the list gives
            // a default Style.
            const Style style = styles.value(a.value("s").toInt());
            // The cell is reset at each <c>, so no value or style of the previous cell carries
            // over.
            cell = XlsxCell{};
            cell.bold = style.bold;
            cell.fontName = style.fontName;
            cell.fontSize = style.fontSize;
            cell.alignment = style.alignment;
            cell.numberFormat = style.numberFormat;
        } else if (inCell && reader.isStartElement() && reader.name() == u"v") {
            const QString v = reader.readElementText();
            // t="s" indexes the shared strings, and str, b and e keep the raw text. Anything else,
            // including an absent t, is a number whose text is kept as well.
            if (type == u"s") {
                cell.text = strings.value(v.toInt());
            } else if (type == u"str" || type == u"b" || type == u"e") {
                cell.text = v;
            } else {
                cell.kind = XlsxCell::Number;
                cell.number = v.toDouble();
                cell.text = v;
            }
        } else if (inCell && reader.isStartElement() && reader.name() == u"t") {
            cell.text += reader.readElementText(); // an inline string
        } else if (reader.isEndElement() && reader.name() == u"c") {
            inCell = false;
            // A cell is stored only at its end tag, so a later <c> with the same reference
            // replaces it; lastRow follows the highest row seen.
            sheet.cells[address] = cell;
            sheet.lastRow = std::max(sheet.lastRow, address.first);
        }
    }
    if (reader.hasError())
        throw std::runtime_error(path.toStdString() + ": " + reader.errorString().toStdString());
    return sheet;
}
