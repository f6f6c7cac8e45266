/*
 * Reads the text to its end or its first fault, where atEnd() also turns true, and returns that
 * fault's place and message.
 */
#include "core/XmlCheck.h"

#include <QXmlStreamReader>

XmlCheck checkXml(const QString &text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    XmlCheck result;
    if (reader.hasError()) {
        result.wellFormed = false;
        result.line = reader.lineNumber();
        result.column = reader.columnNumber();
        result.message = reader.errorString();
    }
    return result;
}
