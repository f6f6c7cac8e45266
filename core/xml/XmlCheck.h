#pragma once

#include <QString>

// Whether a document text is well-formed XML, and where its first fault is.
struct XmlCheck
{
    bool wellFormed = true;
    qint64 line = 0;
    qint64 column = 0;
    QString message;
};

XmlCheck checkXml(const QString &text);
