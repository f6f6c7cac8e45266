#include "core/xml/ShopXml.h"

// The front-end: a document the fast pass keeps is read by it alone; any
// other goes to QXmlStreamReader with its checks, which decides.
namespace shopxml {

std::optional<Fault> read(const QString &text, Handler &handler)
{
    if (detail::readPlain(text, nullptr)) {
        detail::readPlain(text, &handler);
        return std::nullopt;
    }
    return detail::readWithReader(text, handler);
}

std::optional<Fault> read(const QString &text, RestartableHandler &handler)
{
    if (detail::readPlain(text, &handler))
        return std::nullopt;
    handler.restart();
    return detail::readWithReader(text, handler);
}

std::optional<Fault> check(const QString &text)
{
    struct : Handler
    {
        bool startElement(QStringView, qsizetype, qsizetype, const Attributes &) override { return true; }
        void endElement(QStringView, qsizetype) override {}
    } nothing;
    if (detail::readPlain(text, nullptr))
        return std::nullopt;
    return detail::readWithReader(text, nothing);
}

} // namespace shopxml
