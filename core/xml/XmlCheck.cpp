/*
 * Flattens the reader's optional fault into a plain struct holding its place and message.
 */
#include "core/xml/XmlCheck.h"

#include "core/xml/ShopXml.h"

XmlCheck checkXml(const QString &text)
{
    // Well-formed text returns these defaults: line and column 0, empty message.
    XmlCheck result;
    if (const std::optional<shopxml::Fault> fault = shopxml::check(text)) {
        shopxml::Lines lines(text);
        const auto [line, column] = lines.at(fault->offset);
        result.wellFormed = false;
        result.line = line;
        result.column = column;
        result.message = fault->message;
    }
    return result;
}
