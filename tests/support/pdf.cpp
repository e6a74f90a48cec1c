/*
 * Runs poppler's command-line tools on a PDF and turns their standard output into words with
 * boxes, page sizes, font names, info fields and plain text. Each function runs its tool afresh
 * through RunTool, and nothing is cached between calls. PdfWordBoxes and PdfPages both parse the
 * page and word tags that pdftotext -bbox prints. The word parser numbers pages by counting those
 * page tags as it meets them.
 */
#include "tests/support/pdf.h"

#include <QProcess>
#include <QRegularExpression>

QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Only standard output is returned, and the exit status is not looked at. A tool that fails
    // gives whatever it printed, often nothing.
    if (!process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

QString Unescape(const QString &html)
{
    QString text = html;
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'");
    // &amp; is replaced last, so "&amp;lt;" becomes the text "&lt;" and not "<".
    return text.replace("&amp;", "&");
}

} // namespace

std::vector<PdfWord> PdfWordBoxes(const QString &path)
{
    static const QRegularExpression tag(
        R"re(<page [^>]*>|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re");
    std::vector<PdfWord> words;
    int page = 0;
    for (const QRegularExpressionMatch &m : tag.globalMatch(RunTool("pdftotext", {"-bbox", path, "-"}))) {
        // The counter starts at 0 and is raised at each page tag, so the words of the first page
        // get page 1.
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), Unescape(m.captured(5))});
    }
    return words;
}

std::vector<PdfPageSize> PdfPages(const QString &path)
{
    // A page tag is matched only when width comes before height, with nothing else inside the tag.
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    std::vector<PdfPageSize> pages;
    for (const QRegularExpressionMatch &m : page.globalMatch(RunTool("pdftotext", {"-bbox", path, "-"})))
        pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    return pages;
}

QStringList PdfFonts(const QString &path)
{
    QStringList fonts;
    const QStringList lines = RunTool("pdffonts", {path}).split('\n', Qt::SkipEmptyParts);
    // pdffonts first prints a heading line and a line of dashes, so the font rows start at index 2
    // once the empty lines are dropped.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(' ', 0, 0);
        static const QRegularExpression subset("^[A-Z]{6}\\+");
        // A name such as "ABCDEF+LiberationSans" loses its six capitals and the plus sign, giving
        // "LiberationSans".
        fonts << name.remove(subset);
    }
    return fonts;
}

QString PdfInfo(const QString &path, const QString &field)
{
    // The field is escaped so that its characters match literally. MultilineOption makes ^ and $
    // work on each line, and a field pdfinfo does not print gives an empty string.
    const QRegularExpression line("^" + QRegularExpression::escape(field) + ":\\s*(.*)$",
                                  QRegularExpression::MultilineOption);
    return line.match(RunTool("pdfinfo", {path})).captured(1).trimmed();
}

QString PdfPlainText(const QString &path)
{
    return RunTool("pdftotext", {path, "-"});
}
