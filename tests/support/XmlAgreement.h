#pragma once

// Our well-formedness verdict against libxml2's as xmllint gives it, for the
// comparison test and fuzz target (ours comes from libxml2's SAX pass, with
// our bounds and the few XML rules libxml2 does not hold to around it).
//
// Ours is the one --check gives: the bytes decoded as a shop file is, then
// the shop XML front-end. libxml2's is `xmllint --noout`'s: no network, no
// DTD loaded, no entities substituted. A document is refused when libxml2
// finds it not well-formed, and also on a namespace error (an undeclared
// prefix, a name such as "p:" or "a:0"): xmllint reports those as errors, and
// our reader, which keeps namespaces, refuses them. A namespace name that is
// not a URI is one of libxml2's warnings (its code says so), though reported
// through the namespace errors.
//
// Where libxml2 takes what XML 1.0 refuses, we keep to XML. namedDifference()
// names such cases when undoing just those things makes the verdicts agree.

#include "core/format/DocumentEncoding.h"
#include "core/xml/ShopXml.h"
#include "tests/support/DocumentMaker.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace xmlagreement {

namespace detail {
struct Errors
{
    std::optional<QString> first;
    bool namespaceError = false;
};

inline void collect(void *into, xmlErrorPtr error)
{
    auto *errors = static_cast<Errors *>(into);
    if (!error || error->level < XML_ERR_ERROR)
        return;
    if (error->domain == XML_FROM_NAMESPACE) {
        if (error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE)
            return;
        errors->namespaceError = true;
    }
    if (!errors->first)
        errors->first = QStringLiteral("%1:%2: %3")
                            .arg(QString::number(error->line), QString::number(error->int2),
                                 QString::fromUtf8(error->message ? error->message : "?").trimmed());
}
} // namespace detail

// The first error libxml2 reports, or nothing when it takes the document;
// `asUtf8`: the bytes read as UTF-8 whatever their declaration names.
inline std::optional<QString> libxmlFault(const QByteArray &bytes, bool asUtf8 = false)
{
    detail::Errors errors;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return QStringLiteral("no parser context");
    xmlSetStructuredErrorFunc(&errors, detail::collect);
    xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), "document.xml",
                                      asUtf8 ? "UTF-8" : nullptr, XML_PARSE_NONET | (asUtf8 ? XML_PARSE_IGNORE_ENC : 0));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    const bool refused = !doc || !context->wellFormed || errors.namespaceError;
    if (doc)
        xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    if (!refused)
        return std::nullopt; // warnings and validity notes aside
    return errors.first.value_or(QStringLiteral("not well-formed"));
}


inline std::optional<QString> ourFault(const QByteArray &bytes)
{
    multisell::TextFault decodeFault;
    const std::optional<QString> text = multisell::decodeDocument(bytes, decodeFault);
    if (!text)
        return QStringLiteral("cannot decode: ") + decodeFault.reason;
    if (const std::optional<shopxml::Fault> fault = shopxml::check(*text)) {
        shopxml::Lines lines(*text);
        const auto [line, column] = lines.at(fault->offset);
        return QStringLiteral("%1:%2: %3").arg(QString::number(line), QString::number(column), fault->message);
    }
    return std::nullopt;
}

inline bool isUtf16(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE");
}

inline QString textOf(const QByteArray &bytes)
{
    return isUtf16(bytes) ? QString(reinterpret_cast<const QChar *>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                          : QString::fromUtf8(bytes);
}

inline bool agree(const QString &text, bool utf16)
{
    const QByteArray bytes = docmaker::fileBytes(text, utf16);
    return ourFault(bytes).has_value() == libxmlFault(bytes).has_value();
}

// Why a disagreement is libxml2's departure from XML 1.0, or nothing: each
// such thing is undone in turn, until the verdicts agree.
inline std::optional<QString> namedDifference(const QByteArray &bytes, const std::optional<QString> &theirs)
{
    const bool utf16 = isUtf16(bytes);
    QString text = textOf(bytes);
    QStringList reasons;
    const auto undone = [&](const QString &reason, const QString &repaired) {
        text = repaired;
        reasons << reason;
        return agree(text, utf16);
    };
    if (!theirs) {
        static const QRegularExpression runTogether(QStringLiteral("<!DOCTYPE(?=[^ \\t\\r\\n])"));
        if (const QRegularExpressionMatch m = runTogether.match(text);
            m.hasMatch() && undone(QStringLiteral("libxml2 takes a DOCTYPE with no space before its name"),
                                   QString(text).insert(m.capturedEnd(), u' ')))
            return reasons.join(QStringLiteral("; "));
        static const QRegularExpression subsetAfter(QStringLiteral("(<!DOCTYPE\\s+[^\\s>\\[]+)\\s*>(?=\\s*\\[)"));
        if (const QRegularExpressionMatch m = subsetAfter.match(text);
            m.hasMatch() && undone(QStringLiteral("libxml2 takes an internal subset after the DOCTYPE's \">\""),
                                   QString(text).replace(m.capturedStart(), m.capturedLength(), m.captured(1) + u' ')))
            return reasons.join(QStringLiteral("; "));
        static const QRegularExpression runOn(
            QStringLiteral("^<\\?xml[^>]*\\sencoding\\s*=\\s*(['\"])[^'\"]*\\1(?=standalone)"));
        if (const QRegularExpressionMatch m = runOn.match(text);
            m.hasMatch() && undone(QStringLiteral("libxml2 takes no space before standalone in the XML declaration"),
                                   QString(text).insert(m.capturedEnd(), u' ')))
            return reasons.join(QStringLiteral("; "));
        static const QRegularExpression noDigits(QStringLiteral("^<\\?xml\\s+version\\s*=\\s*(['\"])1\\.(?=\\1)"));
        if (const QRegularExpressionMatch m = noDigits.match(text);
            m.hasMatch() && undone(QStringLiteral("libxml2 takes version \"1.\" with no digits"),
                                   QString(text).insert(m.capturedEnd(), u'0')))
            return reasons.join(QStringLiteral("; "));
        // An entity whose text holds "]]>", referred to in content.
        static const QRegularExpression closing(QStringLiteral("<!ENTITY\\s+([^\\s%]+)\\s+(?|'([^']*\\]\\]>[^']*)'|\"([^\"]*\\]\\]>[^\"]*)\")"));
        for (QRegularExpressionMatchIterator it = closing.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString reference = QLatin1Char('&') + m.captured(1) + QLatin1Char(';');
            bool inContent = false;
            for (qsizetype at = text.indexOf(reference, m.capturedEnd()); at >= 0 && !inContent;
                 at = text.indexOf(reference, at + 1))
                inContent = text.lastIndexOf(u'>', at) > text.lastIndexOf(u'<', at);
            if (inContent
                && undone(QStringLiteral("libxml2 takes \"]]>\" brought into content by an entity"),
                          QString(text).replace(m.capturedStart(2), m.capturedLength(2),
                                                m.captured(2).replace(QStringLiteral("]]>"), QStringLiteral("]] >")))))
                return reasons.join(QStringLiteral("; "));
        }
        if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) {
            if (undone(QStringLiteral("libxml2 stops without a word at a NUL after the root element"), text.first(nul)))
                return reasons.join(QStringLiteral("; "));
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isSurrogate()
                && !(text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())) {
                if (undone(QStringLiteral("libxml2 stops without a word at half a surrogate pair after the root element"),
                           text.first(i)))
                    return reasons.join(QStringLiteral("; "));
                break;
            }
            if (text[i].isHighSurrogate())
                ++i;
        }
    } else {
        // Which names beyond UTF-8 and UTF-16 an encoding goes by is each
        // converter's own (Qt's takes "U-T-F-8", libxml2's does not).
        static const QRegularExpression encoding(
            QStringLiteral("^<\\?xml[^>]*\\sencoding\\s*=\\s*(['\"])([^'\"]*)\\1"));
        if (const QRegularExpressionMatch m = encoding.match(text);
            m.hasMatch() && m.captured(2).compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) != 0
            && m.captured(2).compare(QStringLiteral("UTF-16"), Qt::CaseInsensitive) != 0
            && undone(QStringLiteral("an encoding name Qt knows and libxml2 does not"),
                                   QString(text).replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("UTF-8"))))
            return reasons.join(QStringLiteral("; "));
    }
    return std::nullopt;
}

} // namespace xmlagreement
