#include "core/xml/ShopXml.h"

#include <tuple>

// The front-end: a document the fast pass keeps is read by it alone; any
// other goes to libxml2's pass, which decides.
namespace shopxml {

namespace {

// The fault's line and column, counted only when there is one.
std::optional<Fault> placed(const QString &text, std::optional<Fault> fault)
{
    if (fault) {
        Lines lines(text);
        std::tie(fault->line, fault->column) = lines.at(fault->offset);
    }
    return fault;
}

} // namespace

std::optional<Fault> read(const QString &text, Handler &handler)
{
    if (detail::readPlain(text, nullptr)) {
        detail::readPlain(text, &handler);
        return std::nullopt;
    }
    return placed(text, detail::readWithReader(text, handler));
}

std::optional<Fault> read(const QString &text, RestartableHandler &handler)
{
    if (detail::readPlain(text, &handler))
        return std::nullopt;
    handler.restart();
    return placed(text, detail::readWithReader(text, handler));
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
    return placed(text, detail::readWithReader(text, nothing));
}

} // namespace shopxml
