#pragma once

// Every part the shop XML reader hands a handler, as one line each, for
// comparing two readings of the same document and showing where they part.

#include "core/xml/ShopXml.h"

#include <QString>
#include <QStringList>

namespace xmlparts {

class Recorder : public shopxml::Handler
{
public:
    QStringList parts;

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        QString line = QStringLiteral("<%1 %2-%3").arg(name.toString(), QString::number(begin), QString::number(end));
        for (const shopxml::Attribute &a : attributes)
            line += QStringLiteral(" %1@%2=[%3]").arg(a.name.toString(), QString::number(a.offset), a.value.toString());
        parts << line;
        return true;
    }

    void endElement(QStringView name, qsizetype begin) override
    {
        parts << QStringLiteral("</%1 %2").arg(name.toString(), QString::number(begin));
    }

    void comment(QStringView text) override { parts << QStringLiteral("<!--%1").arg(text.toString()); }
};

// The same, told to forget when the fast pass gives a document up part-way.
class RestartingRecorder : public shopxml::RestartableHandler
{
public:
    Recorder inner;
    int restarts = 0;

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        return inner.startElement(name, begin, end, attributes);
    }
    void endElement(QStringView name, qsizetype begin) override { inner.endElement(name, begin); }
    void comment(QStringView text) override { inner.comment(text); }
    void restart() override
    {
        inner.parts.clear();
        ++restarts;
    }
};

} // namespace xmlparts
