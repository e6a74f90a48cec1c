#include "reports/settlementhistory.h"

#include "data/format.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "reports/richtext.h"

#include <QFile>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <stdexcept>

const QString MonthErrorMessage = QStringLiteral("Erro no mês informado!\rFavor corrigir antes de continuar.");
const QString HistoryNotFoundMessage = QStringLiteral("Histórico não encontrado.");
const QString SearchNotFoundPrefix = QStringLiteral("Não achei ");

QString HistoryNotFound(const QString &path)
{
    return HistoryNotFoundMessage + QStringLiteral("\rArquivo procurado: ") + path;
}

QString HistoryTooLarge(const QString &path, qint64 size)
{
    constexpr double Megabyte = 1024.0 * 1024.0;
    // Tenths of a megabyte, rounded up: a file a byte over the limit does not read as the limit.
    const double tenths = std::ceil(double(size) * 10 / Megabyte) / 10;
    return QStringLiteral("O histórico não foi aberto: o arquivo %1 tem %2 MB, e o visualizador abre arquivos de até %3 MB.")
        .arg(path, FormatFloat(QStringLiteral("#,##0.0"), tenths))
        .arg(HistoryMaxBytes / qint64(Megabyte));
}

bool IsIntegerText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == text.size())
        return false;
    for (qsizetype d = i; d < text.size(); ++d)
        if (text[d] < u'0' || text[d] > u'9')
            return false;
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

QString HistoryFileName(const QString &month, const QString &year)
{
    return QStringLiteral("Quitacoes") + year.left(2) + month.left(2) + QStringLiteral(".TXT");
}

QString HistoryWindowsPath(const QString &centralServer, const QString &fileName)
{
    return QStringLiteral("\\\\") + centralServer + QStringLiteral("\\Zephiron\\LOG\\") + fileName;
}

QString HistoryFilePath(const QString &centralServer, const QString &fileName)
{
    return MapWindowsPath(HistoryWindowsPath(centralServer, fileName));
}

std::unique_ptr<QTextDocument> LoadHistoryDocument(const QString &path, const QFont &viewFont)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            (QStringLiteral("Não foi possível ler o arquivo ") + path + u'\r' + file.errorString()).toStdString());
    // No more than the limit is read, also from a file that has grown since it was looked at.
    const QByteArray bytes = file.read(HistoryMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(
            (QStringLiteral("Não foi possível ler o arquivo ") + path + u'\r' + file.errorString()).toStdString());
    if (bytes.size() > HistoryMaxBytes)
        throw std::runtime_error(HistoryTooLarge(path, file.size()).toStdString());

    auto document = std::make_unique<QTextDocument>();
    // The view only reads: no undo history to keep for a file of megabytes.
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(viewFont);
    if (IsRichText(bytes)) {
        ReadRichText(bytes, *document);
    } else {
        QString text = FromWindows1252(bytes);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        document->setPlainText(text);
    }
    return document;
}

int FindInHistory(const QTextDocument &document, const QString &text)
{
    // The plain text has one character for each position of the document (a paragraph
    // break is a line feed there), so that a place found in it is a place in the document.
    return int(document.toPlainText().indexOf(text, 0, Qt::CaseInsensitive));
}

double SelectionPointSize(const QTextCursor &selection, double dpi)
{
    QTextCursor first(selection.document());
    // The format of the character before a position: the first selected one.
    first.setPosition(std::min<int>(selection.selectionStart() + 1, selection.document()->characterCount() - 1));
    const QFont font = first.charFormat().font().resolve(selection.document()->defaultFont());
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return std::round(font.pixelSize() * 72.0 / dpi);
}

void HighlightSelection(QTextCursor &selection, double dpi)
{
    QTextCharFormat found;
    found.setForeground(QColor(255, 0, 0));
    found.setFontWeight(QFont::Bold);
    found.setFontPointSize(SelectionPointSize(selection, dpi) + 4);
    selection.mergeCharFormat(found);
}

QTextCharFormat PlainHistoryFormat()
{
    QTextCharFormat plain;
    plain.setForeground(QColor(0, 0, 0));
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    plain.setFontStrikeOut(false);
    plain.setFontPointSize(10);
    return plain;
}

void ClearHighlighting(QTextDocument &document)
{
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(PlainHistoryFormat());
}

QString SelectionText(const QTextCursor &cursor)
{
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}
