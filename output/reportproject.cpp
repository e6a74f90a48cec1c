/*
 * Reads the report project text into named report definitions and answers lookups on them. Words
 * splits each line into words and marks quoted ones with a leading quote. Parser walks the lines
 * and keeps the report between "report" and "end" in current_. Each element statement goes into
 * that report's last band. Every mistake throws ReportProjectError naming the source and the line.
 * load reads a file as UTF-8 and falls back to Windows-1252. report looks up a name in the map
 * that parse built.
 */
#include "output/reportproject.h"

#include "platform/cp1252.h"

#include <QFile>
#include <QRegularExpression>

const ReportBand *ReportDefinition::band(ReportBand::Kind kind, const QString &column) const
{
    // Returns the first band of that kind; an empty column matches any band, otherwise the column
    // is compared without regard to case; null when none matches.
    for (const ReportBand &b : bands)
        if (b.kind == kind && (column.isEmpty() || b.column.compare(column, Qt::CaseInsensitive) == 0))
            return &b;
    return nullptr;
}

QStringList ReportDefinition::groupColumns() const
{
    QStringList columns;
    // Only group headers count, in the order declared; footers are not looked at.
    for (const ReportBand &b : bands)
        if (b.kind == ReportBand::GroupHeader)
            columns << b.column;
    return columns;
}

namespace {

// Splits a line into words; a word in double quotes may hold blanks ("" is one quote).
QStringList Words(const QString &line, bool *ok)
{
    QStringList words;
    qsizetype i = 0;
    *ok = true;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        // A # outside quotes ends the line; inside quotes or inside a bare word it is kept.
        if (line[i] == u'#')
            break;
        QString word;
        // In quotes a doubled quote is one quote and a single quote closes the word: "say ""hi"""
        // gives say "hi".
        if (line[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        word += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                word += line[i++];
            }
            // An unclosed quote still yields its word up to the line's end, but clears ok so the
            // parser fails.
            if (!closed)
                *ok = false;
            // The leading quote lets IsQuoted tell the word from a bare one; callers strip it with
            // mid(1).
            words << QStringLiteral("\"") + word; // marks a quoted word
        } else {
            while (i < line.size() && !line[i].isSpace())
                word += line[i++];
            words << word;
        }
    }
    return words;
}

bool IsQuoted(const QString &word) { return word.startsWith(u'"'); }

class Parser {
public:
    Parser(const QString &source) : source_(source) {}

    QMap<QString, ReportDefinition> parse(const QString &text)
    {
        const QStringList lines = text.split(u'\n');
        // lineNo_ is a 1-based member, so fail can report the line being read.
        for (lineNo_ = 1; lineNo_ <= lines.size(); ++lineNo_) {
            bool ok = true;
            const QStringList words = Words(lines[lineNo_ - 1], &ok);
            if (!ok)
                fail(QStringLiteral("aspas sem fechamento"));
            if (!words.isEmpty())
                statement(words);
        }
        // A report still open at the end of the text is an error rather than dropped.
        if (current_)
            fail(QStringLiteral("falta \"end\" no relatório %1").arg(current_->name));
        return reports_;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // Throws, so code after a failed check never runs.
        throw ReportProjectError(QStringLiteral("Projeto de relatórios %1, linha %2: %3").arg(source_).arg(lineNo_).arg(what));
    }

    // Parsed with a dot as the decimal point: "12.5" gives 12.5, "12,5" fails.
    double number(const QString &word) const
    {
        bool ok = false;
        const double value = word.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("número esperado em vez de \"%1\"").arg(word));
        return value;
    }

    // The count includes the keyword: need(words, 5) asks for four values after it.
    void need(const QStringList &words, int count) const
    {
        if (words.size() < count)
            fail(QStringLiteral("faltam valores em \"%1\"").arg(words.join(u' ')));
    }

    ReportBand &band()
    {
        // Elements go into the last band declared; one outside a report or before any band fails.
        if (!current_ || current_->bands.empty())
            fail(QStringLiteral("elemento fora de uma banda"));
        return current_->bands.back();
    }

    void statement(const QStringList &words)
    {
        // Keywords and options match without regard to case; values such as column names keep
        // their case.
        const QString keyword = words[0].toLower();
        if (keyword == u"report") {
            need(words, 2);
            if (current_)
                fail(QStringLiteral("relatório dentro de relatório"));
            current_ = std::make_unique<ReportDefinition>();
            current_->name = IsQuoted(words[1]) ? words[1].mid(1) : words[1];
            return;
        }
        if (!current_)
            fail(QStringLiteral("\"%1\" fora de um relatório").arg(words[0]));
        if (keyword == u"end") {
            // A second report with the same name replaces the first in the map.
            reports_.insert(current_->name, *current_);
            current_.reset();
        } else if (keyword == u"dataset") {
            need(words, 2);
            current_->dataset = words[1];
        } else if (keyword == u"link") {
            // The form is link CONNECTION KEY = COLUMN, so five words with "=" fourth, and one
            // link per connection.
            need(words, 5);
            if (words[3] != u"=")
                fail(QStringLiteral("\"link\" espera CONEXÃO CHAVE = COLUNA"));
            for (const ReportLink &link : current_->links)
                if (link.connection == words[1])
                    fail(QStringLiteral("a conexão %1 já tem um \"link\"").arg(words[1]));
            current_->links.push_back({words[1], words[2], words[4]});
        } else if (keyword == u"orientation") {
            need(words, 2);
            // Anything but "landscape" means portrait.
            current_->landscape = words[1].toLower() == u"landscape";
        } else if (keyword == u"font") {
            need(words, 3);
            current_->fontFamily = IsQuoted(words[1]) ? words[1].mid(1) : words[1];
            current_->fontSize = number(words[2]);
        } else if (keyword == u"band") {
            bandStatement(words);
        } else if (keyword == u"text" || keyword == u"box") {
            elementStatement(words, keyword == u"text" ? ReportElement::Text : ReportElement::Box);
        } else if (keyword == u"chart") {
            chartStatement(words);
        } else if (keyword == u"line") {
            // Only X, Y and W are read; h stays 0.
            need(words, 4);
            ReportElement e;
            e.kind = ReportElement::Line;
            e.x = number(words[1]);
            e.y = number(words[2]);
            e.w = number(words[3]);
            band().elements.push_back(e);
        } else {
            fail(QStringLiteral("palavra desconhecida \"%1\"").arg(words[0]));
        }
    }

    void bandStatement(const QStringList &words)
    {
        // The form is band KIND HEIGHT, or band KIND COLUMN HEIGHT for group bands, then an
        // optional "repeat".
        need(words, 3);
        static const QMap<QString, ReportBand::Kind> kinds = {
            {"title", ReportBand::Title},           {"pageheader", ReportBand::PageHeader},
            {"groupheader", ReportBand::GroupHeader}, {"detail", ReportBand::Detail},
            {"groupfooter", ReportBand::GroupFooter}, {"pagefooter", ReportBand::PageFooter},
            {"summary", ReportBand::Summary}};
        const QString kind = words[1].toLower();
        if (!kinds.contains(kind))
            fail(QStringLiteral("banda desconhecida \"%1\"").arg(words[1]));
        ReportBand b;
        b.kind = kinds[kind];
        int next = 2;
        // Group bands need the column, hence four words, as in band groupheader COLUMN 6 repeat.
        if (b.kind == ReportBand::GroupHeader || b.kind == ReportBand::GroupFooter) {
            need(words, 4);
            b.column = words[next++];
        }
        b.height = number(words[next++]);
        for (; next < words.size(); ++next) {
            // "repeat" is accepted on any kind of band.
            if (words[next].toLower() == u"repeat")
                b.repeat = true;
            else
                fail(QStringLiteral("opção desconhecida \"%1\"").arg(words[next]));
        }
        // A group footer must come after its header, found by column without regard to case.
        if (b.kind == ReportBand::GroupFooter && !current_->band(ReportBand::GroupHeader, b.column))
            fail(QStringLiteral("rodapé do grupo %1 sem o seu cabeçalho").arg(b.column));
        current_->bands.push_back(b);
    }

    void elementStatement(const QStringList &words, ReportElement::Kind kind)
    {
        // The form is text or box X Y W H, then options in any order; a later option overrides an
        // earlier one.
        need(words, 5);
        ReportElement e;
        e.kind = kind;
        e.x = number(words[1]);
        e.y = number(words[2]);
        e.w = number(words[3]);
        e.h = number(words[4]);
        for (int i = 5; i < words.size(); ++i) {
            const QString word = words[i];
            const QString option = word.toLower();
            // Tested before the keywords, so a quoted "bold" is text and not an option; the last
            // quoted word wins.
            if (IsQuoted(word))
                e.text = word.mid(1);
            else if (option == u"bold")
                e.bold = true;
            else if (option == u"italic")
                e.italic = true;
            else if (option == u"wrap")
                e.wrap = true;
            else if (option == u"border")
                e.border = true;
            else if (option == u"left")
                e.align = Qt::AlignLeft;
            else if (option == u"center")
                e.align = Qt::AlignHCenter;
            else if (option == u"right")
                e.align = Qt::AlignRight;
            else if (option.startsWith(QStringLiteral("size=")))
                e.size = number(word.mid(5));
            else if (option.startsWith(QStringLiteral("fill=")))
                e.fill = QColor(word.mid(5));
            else
                fail(QStringLiteral("opção desconhecida \"%1\"").arg(word));
        }
        band().elements.push_back(e);
    }

    // chart X Y W H pareto|bars value=COLUMN [class=COLUMN] [count=COLUMN]
    //       [limits=CONN.COLUMN,CONN.COLUMN] [share] [mean] [items=WORD] [values=WORD]
    //       [rows=CONNECTION] [percent] [few=N] [noun=WORD] "NAME" ["TITLE"]
    void chartStatement(const QStringList &words)
    {
        // Six words at least: position, size and kind; value= and the band are checked after the
        // options.
        need(words, 6);
        ReportElement e;
        e.kind = ReportElement::Chart;
        e.x = number(words[1]);
        e.y = number(words[2]);
        e.w = number(words[3]);
        e.h = number(words[4]);
        const QString kind = words[5].toLower();
        if (kind == u"pareto")
            e.chart.kind = ChartSpec::Pareto;
        else if (kind == u"bars")
            e.chart.kind = ChartSpec::Bars;
        else
            fail(QStringLiteral("gráfico desconhecido \"%1\"").arg(words[5]));
        for (int i = 6; i < words.size(); ++i) {
            const QString word = words[i];
            // Everything after the first "=" is the value; a word with no "=" is its own key, with
            // an empty value.
            const QString key = word.section(u'=', 0, 0).toLower();
            const QString value = word.section(u'=', 1);
            // The first quoted word is the bar name template and the second is the title; a third
            // replaces the title.
            if (IsQuoted(word) && e.text.isEmpty())
                e.text = word.mid(1);
            else if (IsQuoted(word))
                e.chart.title = word.mid(1);
            else if (key == u"value")
                e.chart.valueColumn = value;
            else if (key == u"class")
                e.chart.classColumn = value;
            else if (key == u"count")
                e.chart.countColumn = value;
            else if (key == u"limits")
                e.chart.limits = value.split(u',', Qt::SkipEmptyParts);
            else if (key == u"items")
                e.chart.itemsHeading = value;
            else if (key == u"values")
                e.chart.valueHeading = value;
            else if (key == u"rows")
                e.chart.rowsConnection = value;
            else if (key == u"noun")
                e.chart.countNoun = value;
            else if (key == u"few")
                e.chart.few = int(number(value));
            else if (word.toLower() == u"percent")
                e.chart.percent = true;
            else if (word.toLower() == u"share")
                e.chart.share = true;
            else if (word.toLower() == u"mean")
                e.chart.mean = true;
            else
                fail(QStringLiteral("opção desconhecida \"%1\"").arg(word));
        }
        if (e.chart.valueColumn.isEmpty())
            fail(QStringLiteral("o gráfico precisa de \"value=COLUNA\""));
        // The band is resolved after the options, and it must be the summary band.
        ReportBand &target = band();
        if (target.kind != ReportBand::Summary)
            fail(QStringLiteral("um gráfico só pode estar na banda \"summary\""));
        target.elements.push_back(e);
    }

    QString source_;
    int lineNo_ = 0;
    // The report being read; null between "end" and the next "report".
    std::unique_ptr<ReportDefinition> current_;
    QMap<QString, ReportDefinition> reports_;
};

} // namespace

ReportProject ReportProject::parse(const QString &text, const QString &source)
{
    ReportProject project;
    // A new Parser for each call, so nothing carries over between parses.
    project.reports_ = Parser(source).parse(text);
    return project;
}

ReportProject ReportProject::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportProjectError(
            QStringLiteral("Não foi possível abrir o projeto de relatórios %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Written as UTF-8 by us; a file saved by a Windows editor is taken in its own character set.
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        text = FromWindows1252(bytes);
    return parse(text, path);
}

const ReportDefinition *ReportProject::report(const QString &name) const
{
    const auto it = reports_.constFind(name);
    // Points into reports_ and lasts as long as this project; null for an unknown name, which is
    // matched with case.
    return it == reports_.constEnd() ? nullptr : &it.value();
}
