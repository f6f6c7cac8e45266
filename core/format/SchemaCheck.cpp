#include "core/format/SchemaCheck.h"

#include <QFile>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <memory>

// libxml2 does the XML here: it is the reference our tests already hold the
// well-formedness verdict to, a conforming parser and XML Schema validator
// kept in Debian, and its C API for this is a handful of calls.
namespace schemacheck {

namespace {

struct Collected
{
    QList<Finding> findings;
    QStringList lines; // the document's lines, for the column of an element's tag
};

// The column of the start tag of `node` on its line: the first "<name"
// there, else 1 (libxml2 gives a schema error the line only).
qint64 tagColumn(const Collected &collected, qint64 line, const xmlNode *node)
{
    if (!node || node->type != XML_ELEMENT_NODE || line < 1 || line > collected.lines.size())
        return 1;
    const QString tag = u'<' + QString::fromUtf8(reinterpret_cast<const char *>(node->name));
    const QString &text = collected.lines.at(line - 1);
    for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + 1)) {
        const qsizetype after = at + tag.size();
        if (after >= text.size() || !QChar(text[after]).isLetterOrNumber())
            return at + 1;
    }
    return 1;
}

void collect(void *into, xmlErrorPtr error)
{
    if (!error || error->level < XML_ERR_ERROR)
        return; // the servers refuse on warnings of the validator, not of the parser's namespaces
    auto *collected = static_cast<Collected *>(into);
    Finding finding;
    finding.line = error->line;
    finding.message = QString::fromUtf8(error->message ? error->message : "not valid").trimmed();
    if (error->domain == XML_FROM_SCHEMASV)
        finding.column = tagColumn(*collected, finding.line, static_cast<const xmlNode *>(error->node));
    else
        finding.column = error->int2 > 0 ? error->int2 : 1;
    collected->findings << finding;
}

void collectSchema(void *into, xmlErrorPtr error)
{
    if (error && error->level == XML_ERR_WARNING && error->domain == XML_FROM_SCHEMASV) {
        // Any warning of the validator refuses the file too.
        xmlError raised = *error;
        raised.level = XML_ERR_ERROR;
        collect(into, &raised);
        return;
    }
    collect(into, error);
}

struct SchemaDeleter
{
    void operator()(xmlSchema *schema) const { xmlSchemaFree(schema); }
};

// Our schema, parsed once; a parsed schema is only read by the validators.
const xmlSchema *schema()
{
    static const std::unique_ptr<xmlSchema, SchemaDeleter> parsed = [] {
        xmlInitParser();
        QFile file(QStringLiteral(":/xsd/multisell.xsd"));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        xmlSchemaParserCtxtPtr context = xmlSchemaNewMemParserCtxt(text.constData(), int(text.size()));
        xmlSchema *out = context ? xmlSchemaParse(context) : nullptr;
        if (context)
            xmlSchemaFreeParserCtxt(context);
        return std::unique_ptr<xmlSchema, SchemaDeleter>(out);
    }();
    return parsed.get();
}

QList<Finding> run(const QByteArray &bytes, const char *encoding)
{
    if (bytes.size() > INT_MAX)
        return {Finding{1, 1, QStringLiteral("The document is too large")}};
    Collected collected;
    collected.lines = QString::fromUtf8(bytes).split(u'\n');
    const xmlSchema *validating = schema();
    if (!validating)
        return {Finding{1, 1, QStringLiteral("The built-in schema cannot be read")}};

    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser)
        return {Finding{1, 1, QStringLiteral("Out of memory")}};
    // No network, no DTD loaded, no entity substituted: nothing outside the
    // bytes is read.
    constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES;
    xmlSetStructuredErrorFunc(&collected, collect);
    xmlDocPtr doc = xmlCtxtReadMemory(parser, bytes.constData(), int(bytes.size()), "multisell.xml", encoding, kOptions);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    const bool wellFormed = doc && parser->wellFormed;
    xmlFreeParserCtxt(parser);
    if (!wellFormed) {
        if (doc)
            xmlFreeDoc(doc);
        // The first fault is the one that refuses the file; the rest follow from it.
        return {collected.findings.value(0, Finding{1, 1, QStringLiteral("Not well-formed XML")})};
    }
    collected.findings.clear(); // the parser's own notes on a document it kept

    const xmlNode *root = xmlDocGetRootElement(doc);
    if (root && xmlStrEqual(root->name, BAD_CAST "list")) {
        const QByteArray instance = QString::fromUtf16(kSchemaInstance).toUtf8();
        if (!xmlHasNsProp(root, BAD_CAST "noNamespaceSchemaLocation", BAD_CAST instance.constData())) {
            const qint64 line = xmlGetLineNo(root);
            collected.findings << Finding{line, tagColumn(collected, line, root),
                                          QStringLiteral("The list names no schema (xsi:noNamespaceSchemaLocation=\"%1\"): "
                                                         "the server finds no declaration for it")
                                              .arg(QString::fromUtf16(kSchemaLocation))};
        }
    }

    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(const_cast<xmlSchema *>(validating));
    if (!validator) {
        xmlFreeDoc(doc);
        return {Finding{1, 1, QStringLiteral("Out of memory")}};
    }
    xmlSchemaSetValidStructuredErrors(validator, collectSchema, &collected);
    const qsizetype before = collected.findings.size();
    if (xmlSchemaValidateDoc(validator, doc) != 0 && collected.findings.size() == before)
        collected.findings << Finding{1, 1, QStringLiteral("Not valid against the schema")};
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    return collected.findings;
}

} // namespace

QList<Finding> validate(const QByteArray &bytes)
{
    return run(bytes, nullptr);
}

QList<Finding> validate(const QString &text)
{
    return run(text.toUtf8(), "UTF-8");
}

} // namespace schemacheck
