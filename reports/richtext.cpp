/*
 * Reads RTF bytes into a QTextDocument and appends them at its end. A single pass keeps the
 * current GroupState, saves it on '{' and restores it on '}'. Control words change the character
 * state or the group's destination, and each character goes to the font table, the colour table,
 * the text, or nowhere. Text gathers into a run of characters that share one CharState. A run is
 * inserted with its QTextCharFormat when the state changes, at a paragraph break, and at the end.
 * Fonts and colours are looked up by index in the tables read so far, so a format built before a
 * table is read does not use that table.
 */
#include "reports/richtext.h"

#include "platform/cp1252.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

// The formatting a group carries. It is compared as a whole to decide where a run of text ends.
struct CharState {
    int font = -1;   // index into the font table; -1: the view's own font
    double size = 0; // points; 0: the format's default of 12 points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int colour = 0;     // index into the colour table; 0: automatic
    int background = 0; // likewise

    bool operator==(const CharState &) const = default;
};

// Text goes to the document, Skip goes nowhere, and the two table destinations fill fonts_ and
// colours_.
enum class Destination { Text, Skip, FontTable, ColourTable };

struct GroupState {
    CharState chars;
    Destination destination = Destination::Text;
    int unicodeFallback = 1; // characters that stand in for each \u, skipped
};

// Groups whose content is no text of the document.
const QSet<QByteArray> &SkippedDestinations()
{
    // Any of these words switches the current group to Skip wherever it appears in the group, and
    // nested groups inherit Skip because they copy the state.
    static const QSet<QByteArray> names = {
        "stylesheet", "info",       "pict",        "object",     "header",      "headerl",  "headerr",
        "headerf",    "footer",     "footerl",     "footerr",    "footerf",     "footnote", "fldinst",
        "xmlnstbl",   "listtable",  "listoverridetable",         "revtbl",      "rsidtbl",  "generator",
        "themedata",  "colorschememapping",        "latentstyles", "datastore", "filetbl",  "pgdsctbl",
        "mmathPr",    "private",    "userprops",   "docvar",     "bkmkstart",   "bkmkend",  "nonshppict",
        "shpinst",    "template",   "annotation",  "atnid",      "atnauthor",   "comment",  "fontemb",
        "fontfile",   "panose",     "falt"};
    return names;
}

// Control words that stand for one character.
const QHash<QByteArray, char16_t> &SymbolWords()
{
    static const QHash<QByteArray, char16_t> symbols = {
        {"tab", u'\t'},         {"emdash", 0x2014},     {"endash", 0x2013},     {"bullet", 0x2022},
        {"lquote", 0x2018},     {"rquote", 0x2019},     {"ldblquote", 0x201C},  {"rdblquote", 0x201D},
        {"emspace", 0x2003},    {"enspace", 0x2002},    {"qmspace", 0x2005},    {"line", 0x2028},
    };
    return symbols;
}

// The character of a byte in the Windows character set.
QChar CharOf(char byte)
{
    // Built once, on first use, by converting every byte value. The lookup reads the byte as
    // unsigned, so bytes above 127 index the upper half of the table.
    static const QString table = [] {
        QByteArray bytes(256, '\0');
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        return FromWindows1252(bytes);
    }();
    return table.at(static_cast<unsigned char>(byte));
}

class RichTextReader {
public:
    // Insertion starts at the document's end, so its existing content stays and the RTF is
    // appended after it.
    RichTextReader(const QByteArray &rtf, QTextDocument &document) : in_(rtf), cursor_(&document)
    {
        cursor_.movePosition(QTextCursor::End);
    }

    void read()
    {
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
            case '{':
                // The state is saved but not reset, so a new group starts with its parent's
                // formatting and destination.
                stack_.push_back(group_);
                break;
            case '}':
                endGroup();
                if (stack_.empty())
                    pos_ = in_.size(); // the document's own group is closed: anything after it is not read
                break;
            case '\\':
                control();
                break;
            case '\r':
            case '\n':
                break; // line breaks of the file are not those of the text
            default:
                // Any other byte is one character in the Windows character set.
                text(CharOf(c), true);
                break;
            }
        }
        flush();
    }

private:
    void endGroup()
    {
        // A font entry closed by '}' instead of ';' is still stored.
        if (group_.destination == Destination::FontTable && fontIndex_ >= 0)
            endFont();
        // A '}' with nothing saved leaves the current state as it is.
        if (stack_.empty())
            return;
        group_ = stack_.back();
        stack_.pop_back();
    }

    void control()
    {
        // A backslash that ends the input is ignored.
        if (pos_ >= in_.size())
            return;
        const char first = in_[pos_];
        // A non-letter after the backslash is a control symbol: one character, with no parameter
        // and no delimiter.
        if (!IsLetter(first)) {
            ++pos_;
            symbol(first);
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]))
            ++pos_;
        const QByteArray word = in_.mid(start, pos_ - start);
        bool hasParameter = false;
        int parameter = 0;
        const qsizetype digits = pos_;
        // The parameter is an optional '-' followed by digits. If toInt fails (a lone '-', or too
        // many digits), the word counts as having no parameter. For example, "\fs24 " gives word
        // fs with parameter 24, and the space is consumed.
        if (pos_ < in_.size() && (in_[pos_] == '-' || IsDigit(in_[pos_]))) {
            ++pos_;
            while (pos_ < in_.size() && IsDigit(in_[pos_]))
                ++pos_;
            bool ok = false;
            parameter = in_.mid(digits, pos_ - digits).toInt(&ok);
            hasParameter = ok;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_; // the delimiter belongs to the control word
        this->word(word, hasParameter, parameter);
    }

    void symbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            text(QChar(char16_t(c)), true);
            return;
        case '\'': {
            // Up to two characters are consumed even when they are not hex, and then nothing is
            // emitted.
            const QByteArray hex = in_.mid(pos_, 2);
            pos_ += hex.size();
            bool ok = false;
            const int byte = hex.toInt(&ok, 16);
            if (ok)
                text(CharOf(char(byte)), true);
            return;
        }
        case '~':
            text(QChar(0x00A0), true);
            return;
        case '_':
            text(QChar(0x2011), true);
            return;
        case '*':
            // The rest of the group is skipped, unless fonttbl or colortbl follows, because those
            // words set their own destination.
            group_.destination = Destination::Skip;
            return;
        case '\r':
        case '\n':
            // A backslash before a line break ends the paragraph, as \par does.
            paragraph();
            return;
        default:
            return; // optional hyphens, index marks and the like show nothing
        }
    }

    void word(const QByteArray &word, bool hasParameter, int parameter)
    {
        CharState &chars = group_.chars;
        // A toggle word with no parameter turns on, and a parameter of 0 turns it off: \b and \b1
        // start bold, \b0 ends it.
        const bool on = !hasParameter || parameter != 0;
        // Destination words are tested before the group's destination, so they take effect even
        // inside skipped or table groups.
        if (word == "fonttbl") {
            group_.destination = Destination::FontTable;
        } else if (word == "colortbl") {
            group_.destination = Destination::ColourTable;
            colourSet_ = false;
        } else if (SkippedDestinations().contains(word)) {
            group_.destination = Destination::Skip;
        } else if (word == "bin" && hasParameter) {
            // Skips N raw bytes so they are not read as RTF; a negative N skips nothing.
            pos_ += std::max(0, parameter); // binary data of a skipped picture
        } else if (group_.destination == Destination::FontTable) {
            // In the font table only \f matters. It stores any entry still open and starts a new
            // one; every other word there is ignored.
            if (word == "f" && hasParameter) {
                if (fontIndex_ >= 0)
                    endFont();
                fontIndex_ = parameter;
                fontName_.clear();
            }
        } else if (group_.destination == Destination::ColourTable) {
            // Channels are clamped to 0..255, and a channel word with no parameter gives 0. Any
            // other word in the table changes nothing.
            const int value = std::clamp(parameter, 0, 255);
            if (word == "red")
                colour_.setRed(value);
            else if (word == "green")
                colour_.setGreen(value);
            else if (word == "blue")
                colour_.setBlue(value);
            else
                return;
            colourSet_ = true;
        } else if (word == "deff" && hasParameter) {
            defaultFont_ = parameter;
            // The current font also becomes the default, and \plain returns to it.
            chars.font = parameter;
        } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
            paragraph();
        } else if (word == "cell") {
            // Table cells are separated by tabs, and rows end paragraphs.
            text(QChar(u'\t'), false);
        } else if (SymbolWords().contains(word)) {
            text(QChar(SymbolWords().value(word)), false);
        } else if (word == "u" && hasParameter) {
            text(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter)), false);
            if (group_.destination == Destination::Text)
                fallbackToSkip_ = group_.unicodeFallback;
        } else if (word == "uc" && hasParameter) {
            group_.unicodeFallback = std::max(0, parameter);
        } else if (word == "plain") {
            chars = CharState();
            // Everything is reset, including size and colours, except that the default font stays.
            chars.font = defaultFont_;
        } else if (word == "b") {
            chars.bold = on;
        } else if (word == "i") {
            chars.italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldash" || word == "uldb" || word == "ulth"
                   || word == "ulw" || word == "ulwave") {
            chars.underline = on;
        } else if (word == "ulnone") {
            chars.underline = false;
        } else if (word == "strike" || word == "striked") {
            chars.strike = on;
        } else if (word == "f" && hasParameter) {
            chars.font = parameter;
        } else if (word == "fs" && hasParameter) {
            // The size is in half-points, so \fs24 is 12 points.
            chars.size = parameter / 2.0;
        } else if (word == "cf" && hasParameter) {
            chars.colour = parameter;
        } else if ((word == "highlight" || word == "cb") && hasParameter) {
            // \highlight and \cb share one background index.
            chars.background = parameter;
        }
    }

    // One character of the group's destination. A character of the file (not one a control
    // word stands for) may be the stand-in of the \u before it.
    void text(QChar c, bool fromFile)
    {
        switch (group_.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            // ';' ends an entry, whose name is trimmed when stored. Characters that come before
            // any \f are dropped.
            if (c == u';')
                endFont();
            else if (fontIndex_ >= 0)
                fontName_ += c;
            return;
        case Destination::ColourTable:
            if (c == u';') {
                // Each ';' appends one entry, and the indexes count entries in order. An entry
                // with no channel word appends an invalid colour, which format() ignores.
                colours_.append(colourSet_ ? colour_ : QColor());
                colour_ = QColor(0, 0, 0);
                colourSet_ = false;
            }
            return;
        case Destination::Text:
            break;
        }
        if (fromFile && fallbackToSkip_ > 0) {
            --fallbackToSkip_;
            return;
        }
        // A change of state ends the current run; the new character starts a run with the group's
        // state.
        if (!run_.isEmpty() && runState_ != group_.chars)
            flush();
        runState_ = group_.chars;
        run_ += c;
    }

    void endFont()
    {
        if (fontIndex_ >= 0)
            fonts_.insert(fontIndex_, fontName_.trimmed());
        fontIndex_ = -1;
        fontName_.clear();
    }

    void paragraph()
    {
        if (group_.destination != Destination::Text)
            return;
        flush();
        // The pending run is written first, so it stays in the old paragraph, and the new block
        // takes the current character state.
        cursor_.insertBlock(QTextBlockFormat(), format(group_.chars));
    }

    void flush()
    {
        if (run_.isEmpty())
            return;
        cursor_.insertText(run_, format(runState_));
        run_.clear();
    }

    QTextCharFormat format(const CharState &state) const
    {
        QTextCharFormat f;
        // An unknown or empty font name leaves the family unset, so the document's default font
        // applies.
        if (const auto font = fonts_.constFind(state.font); font != fonts_.cend() && !font->isEmpty())
            f.setFontFamilies(QStringList{*font});
        // Every run gets an explicit point size.
        f.setFontPointSize(state.size > 0 ? state.size : 12);
        if (state.bold)
            f.setFontWeight(QFont::Bold);
        if (state.italic)
            f.setFontItalic(true);
        if (state.underline)
            f.setFontUnderline(true);
        if (state.strike)
            f.setFontStrikeOut(true);
        // Index 0, and any index past the table (where value() gives an invalid colour), leaves
        // the colour unset.
        if (const QColor c = colours_.value(state.colour); state.colour > 0 && c.isValid())
            f.setForeground(c);
        if (const QColor c = colours_.value(state.background); state.background > 0 && c.isValid())
            f.setBackground(c);
        return f;
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    const QByteArray &in_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    GroupState group_;
    std::vector<GroupState> stack_;
    int fallbackToSkip_ = 0;
    int defaultFont_ = -1;

    QHash<int, QString> fonts_;
    int fontIndex_ = -1;
    QString fontName_;
    QList<QColor> colours_;
    QColor colour_{0, 0, 0};
    bool colourSet_ = false;

    QString run_;
    CharState runState_;
};

} // namespace

bool IsRichText(const QByteArray &bytes)
{
    // Only the opening "{\rtf" is checked.
    return bytes.startsWith("{\\rtf");
}

void ReadRichText(const QByteArray &rtf, QTextDocument &document)
{
    // The reader lives only for this statement and holds a reference to rtf, which outlives it.
    RichTextReader(rtf, document).read();
}
