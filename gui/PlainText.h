#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

// A text box's text exactly as typed: toPlainText() would turn no-break
// spaces into spaces and line separators into line breaks. Only the breaks
// between the box's lines become "\n".
inline QString plainText(const QPlainTextEdit *box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}
