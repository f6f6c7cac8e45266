#include "core/folder/ShopReading.h"

#include "core/base/AppError.h"
#include "core/base/FileNames.h"
#include "core/catalog/Catalog.h"
#include "core/check/ProfileCheck.h"
#include "core/base/Translations.h"
#include "core/format/MultisellReader.h"
#include "core/xml/ShopXml.h"

#include <QCoreApplication>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace shopfolder {

namespace {

template <qsizetype N>
std::int64_t numberOf(const shopxml::Attributes &attributes, const char16_t (&name)[N])
{
    const shopxml::Attribute *attribute = shopxml::findAttribute(attributes, name);
    if (!attribute)
        return kNotANumber;
    const std::optional<qint64> n = shopcheck::wholeNumber(attribute->value);
    return n ? std::int64_t(*n) : kNotANumber;
}

// Collects the uses of a list, and where it starts.
class UseHandler : public shopxml::Handler
{
public:
    UseHandler(shopxml::Lines &lines, std::vector<Use> &uses) : m_lines(lines), m_uses(uses) {}

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        ++m_depth;
        if (m_depth == 1) {
            if (!shopxml::isName(name, u"list"))
                return false;
            listLine = int(m_lines.at(end - 1).first);
            return true;
        }
        if (shopxml::isName(name, u"item")) {
            ++entries;
            m_entry = numberOf(attributes, u"id");
            return true;
        }
        const bool production = shopxml::isName(name, u"production");
        if (!production && !shopxml::isName(name, u"ingredient"))
            return true;
        const std::int64_t id = numberOf(attributes, u"id");
        if (id == kNotANumber || id < std::numeric_limits<std::int32_t>::min()
            || id > std::numeric_limits<std::int32_t>::max())
            return true;
        const auto [line, column] = m_lines.at(begin);
        Use use;
        use.item = std::int32_t(id);
        use.line = std::int32_t(line);
        use.column = std::int32_t(column);
        use.entry = m_entry;
        use.count = numberOf(attributes, u"count");
        use.enchant = numberOf(attributes, u"enchant");
        use.role = production ? Role::Production : Role::Ingredient;
        m_uses.push_back(use);
        return true;
    }

    void endElement(QStringView name, qsizetype) override
    {
        if (m_depth == 2 && shopxml::isName(name, u"item"))
            m_entry = kNotANumber;
        --m_depth;
    }

    int listLine = 0;
    qsizetype entries = 0;

private:
    shopxml::Lines &m_lines;
    std::vector<Use> &m_uses;
    int m_depth = 0;
    std::int64_t m_entry = kNotANumber;
};

} // namespace

ScannedFile skipped(const QString &path, const QString &note)
{
    ScannedFile out;
    out.row.path = absolutePath(path);
    out.row.kind = FileRow::Kind::Skipped;
    out.row.error = note;
    return out;
}

ScannedFile readFound(const Found &found, const Catalog *catalog)
{
    if (found.note.isEmpty()) {
        if (found.server && catalog)
            return readShopAs(found.path, *found.server, found.relative, *catalog);
        return readShop(found.path, catalog);
    }
    ScannedFile out = skipped(found.path, found.note);
    if (found.fault)
        out.row.kind = FileRow::Kind::Error;
    return out;
}

namespace {

// Everything a file's row needs from one pass of the shop XML reader: the
// heading the editor would show, the uses and the checks' findings.
class ShopPass : public shopxml::RestartableHandler
{
public:
    ShopPass(const QString &text, const QString &path, const Catalog *catalog, ScannedFile &out)
        : m_text(text), m_path(path), m_catalog(catalog), m_out(out)
    {
        start();
    }

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        m_heading->startElement(name, begin, end, attributes);
        const bool uses = m_uses->startElement(name, begin, end, attributes);
        const bool checks = !m_checker || m_checker->startElement(name, begin, end, attributes);
        return uses && checks;
    }

    void endElement(QStringView name, qsizetype begin) override
    {
        m_uses->endElement(name, begin);
        if (m_checker)
            m_checker->endElement(name, begin);
    }

    void comment(QStringView text) override { m_heading->comment(text); }
    void doctype() override { m_heading->doctype(); }
    void restart() override { start(); }

    const multisell::Heading &heading() const { return *m_heading; }
    const UseHandler &uses() const { return *m_uses; }
    shopcheck::Checker *checker() { return m_checker ? &*m_checker : nullptr; }

private:
    void start()
    {
        m_out.uses.clear();
        m_out.row.findings.clear();
        m_checker.reset();
        m_heading.emplace(m_path);
        m_lines.emplace(m_text);
        m_uses.emplace(*m_lines, m_out.uses);
        if (m_catalog) {
            m_checker.emplace(*m_lines, m_text, *m_catalog, kMaxFindings, [this](shopcheck::Finding &&finding) {
                if (finding.severity == shopcheck::Severity::Warning)
                    m_out.row.findings.append(std::move(finding));
            });
        }
    }

    const QString &m_text;
    const QString &m_path;
    const Catalog *m_catalog;
    ScannedFile &m_out;
    std::optional<multisell::Heading> m_heading;
    // One count of lines for the uses and the checks' findings.
    std::optional<shopxml::Lines> m_lines;
    std::optional<UseHandler> m_uses;
    std::optional<shopcheck::Checker> m_checker;
};

// The file read once: its text decoded and given to one pass. False when the
// document is not one that pass is sure of (not well-formed, a DOCTYPE, more
// comments before the list than ours); the steps below then decide.
bool readInOnePass(const QByteArray &bytes, const Catalog *catalog, ScannedFile &out)
{
    FileRow &row = out.row;
    multisell::TextFault fault;
    const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
    if (!text)
        return false;
    ShopPass pass(*text, row.path, catalog, out);
    const std::optional<shopxml::Fault> xmlFault = shopxml::read(*text, pass);
    if (xmlFault || !pass.heading().sure())
        return false;
    row.shopId = pass.heading().shopId();
    row.description = pass.heading().description();
    row.listLine = pass.uses().listLine;
    row.entries = pass.uses().entries;
    if (shopcheck::Checker *checker = pass.checker())
        row.warnings = checker->finish(std::nullopt).warnings;
    return true;
}

// The same row in the steps the editor and the checks take on their own:
// for the documents the one pass is not sure of.
void readInSteps(const QByteArray &bytes, const Catalog *catalog, ScannedFile &out)
{
    FileRow &row = out.row;
    out.uses.clear();
    row.findings.clear();
    // What the editor would show: the ID and the description, or why it
    // would refuse the file.
    const multisell::OpenedShop opened = multisell::readDocument(bytes, row.path);
    row.shopId = opened.shopId;
    row.description = opened.description;
    multisell::TextFault fault;
    const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
    if (!text)
        throw AppError(QStringLiteral("%1:%2: %3").arg(fault.line).arg(fault.column).arg(fault.reason));
    shopxml::Lines lines(*text);
    UseHandler handler(lines, out.uses);
    if (const std::optional<shopxml::Fault> xmlFault = shopxml::read(*text, handler)) {
        // Our own layout opens even when its text is not well-formed: the
        // uses before the fault still count.
        row.error = QCoreApplication::translate("ShopFolder", "XML с ошибкой: %1").arg(xmlFault->message);
    }
    row.listLine = handler.listLine;
    row.entries = handler.entries;
    if (catalog) {
        const shopcheck::Counts counts =
            shopcheck::check(*text, *catalog, kMaxFindings, [&row](shopcheck::Finding &&finding) {
                if (finding.severity == shopcheck::Severity::Warning)
                    row.findings.append(std::move(finding));
            });
        row.warnings = counts.warnings;
    }
}

// What went wrong with a file, as its row says it: no uses, no findings.
void failed(ScannedFile &out, const QString &why)
{
    out.row.kind = FileRow::Kind::Error;
    out.row.error = why;
    out.row.findings.clear();
    out.row.warnings = 0;
    out.uses.clear();
}

void readBytes(const QByteArray &bytes, const Catalog *catalog, detail::Passes passes, ScannedFile &out)
{
    try {
        if (passes == detail::Passes::InSteps || !readInOnePass(bytes, catalog, out))
            readInSteps(bytes, catalog, out);
    } catch (const AppError &error) {
        failed(out, error.message());
    } catch (const std::bad_alloc &) {
        failed(out, QCoreApplication::translate("ShopFolder", "Не хватает памяти"));
    }
    // In the index's order, sorted here on the reading thread rather than
    // where the index takes the file in.
    std::sort(out.uses.begin(), out.uses.end(), [](const Use &a, const Use &b) {
        return a.item != b.item ? a.item < b.item : a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    out.uses.shrink_to_fit();
}

} // namespace

namespace {

// The file's bytes, with its time and size in its row; nothing when it
// could not be read, the row then saying why.
std::optional<QByteArray> readFileOf(const QString &path, ScannedFile &out)
{
    FileRow &row = out.row;
    row.path = absolutePath(path);
    // What cannot be read is told by its name's own look.
    const auto unread = [&row] {
        struct stat st {};
        if (::stat(filenames::toNative(row.path).constData(), &st) != 0)
            return;
        row.lastChange = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                       Qt::UTC);
        row.size = qint64(st.st_size);
    };
    QByteArray bytes;
    qint64 modified = 0;
    try {
        bytes = multisell::readDocumentFile(row.path, modified);
    } catch (const AppError &error) {
        unread();
        failed(out, error.message());
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        unread();
        failed(out, QCoreApplication::translate("ShopFolder", "Не хватает памяти"));
        return std::nullopt;
    }
    // In UTC: a local time would have every reader take the C library's
    // lock on the time zone; the window shows it in local time.
    row.lastChange = QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC);
    row.size = bytes.size();
    return bytes;
}

} // namespace

ScannedFile readShop(const QString &path, const Catalog *catalog)
{
    ScannedFile out;
    if (const std::optional<QByteArray> bytes = readFileOf(path, out))
        readBytes(*bytes, catalog, detail::Passes::One, out);
    return out;
}

ScannedFile readShopAs(const QString &path, profile::Server server, const QString &relative, const Catalog &catalog)
{
    ScannedFile out;
    const std::optional<QByteArray> bytes = readFileOf(path, out);
    if (!bytes)
        return out;
    // The heading and the uses as for any shop; the findings the server's.
    readBytes(*bytes, nullptr, detail::Passes::One, out);
    if (out.row.kind != FileRow::Kind::Shop)
        return out;
    try {
        multisell::TextFault fault;
        const std::optional<QString> text = multisell::decodeDocument(*bytes, fault);
        if (!text)
            return out; // the row says so already
        const profilecheck::Result result = profilecheck::check(server, relative, *bytes, *text, catalog, kMaxFindings);
        FileRow &row = out.row;
        row.findings.clear();
        row.warnings = result.counts.warnings;
        for (const shopcheck::Finding &finding : result.findings) {
            if (finding.severity == shopcheck::Severity::Warning) {
                row.findings.append(finding);
            } else if (row.error.isEmpty()) {
                // The first thing the server stops at, as a row tells what is wrong with its file.
                row.error = QCoreApplication::translate("ShopFolder", "Строка %1: %2")
                                .arg(QString::number(finding.line), spoken(finding.messageRu, finding.message));
            }
        }
    } catch (const std::bad_alloc &) {
        failed(out, QCoreApplication::translate("ShopFolder", "Не хватает памяти"));
    }
    return out;
}

ScannedFile detail::readShopBytes(const QByteArray &bytes, const QString &path, const Catalog *catalog, Passes passes)
{
    ScannedFile out;
    out.row.path = path;
    out.row.size = bytes.size();
    readBytes(bytes, catalog, passes, out);
    return out;
}

} // namespace shopfolder
