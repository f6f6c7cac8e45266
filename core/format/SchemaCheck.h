#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A document held to the multisell schema of the servers that validate their
// shop files (our own copy, resources/multisell.xsd, built in as
// :/xsd/multisell.xsd), as those servers hold it: any error refuses the file.
namespace schemacheck {

// The path the servers find the schema by, from the shop's folder.
inline constexpr char16_t kSchemaLocation[] = u"../xsd/multisell.xsd";
inline constexpr char16_t kSchemaInstance[] = u"http://www.w3.org/2001/XMLSchema-instance";

struct Finding
{
    qint64 line = 0;   // 1-based
    qint64 column = 0; // 1-based; the start of the element's tag for a schema error
    QString message;   // English, as the XML library words it

    bool operator==(const Finding &) const = default;
};

// The findings of a document's bytes, in the encoding its declaration names:
// its first fault as XML, or the schema's errors, and a list without the schema
// reference (xsi:noNamespaceSchemaLocation), which the servers refuse as
// well. Empty when the servers take it. Nothing is fetched: no network, no
// external entity or DTD is loaded, no entity substituted.
QList<Finding> validate(const QByteArray &bytes);
// The same for a document's text (its declared encoding aside).
QList<Finding> validate(const QString &text);

} // namespace schemacheck
