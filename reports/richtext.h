#pragma once
// Rich-text (RTF) files as the Windows rich edit control shows them: the text with its
// paragraphs, tabs and special characters, and the character formatting a reader sees
// (font, size, bold, italic, underline, strike-out, colours). Tables, pictures, fields'
// instructions and the other destinations are left out; their text, where they have one
// to show, stays.
#include <QByteArray>

class QTextDocument;

// True when the bytes start the way a rich edit control recognises a rich-text file.
bool IsRichText(const QByteArray &bytes);

// Appends the document's text and formatting at the end of document. \'hh bytes and text
// outside control words are taken in the Windows character set.
void ReadRichText(const QByteArray &rtf, QTextDocument &document);
