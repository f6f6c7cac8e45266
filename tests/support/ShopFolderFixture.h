#pragma once

// A made-up folder of a server's shops, shared by the tests of reading a
// folder, of the shops window and of the command line:
//
//   3001.xml        a shop saved by the program: item 57 as an ingredient (line 8)
//   broken.xml      not well-formed
//   loop -> .       a link back to the folder itself
//   other.xml       well-formed, but not a list
//   pipe.xml        a FIFO
//   self.xml        a link to itself
//   sub/3002.xml    a shop of elsewhere (LF line ends): item 57 as the product
//                   (line 4), an ingredient not in the catalog (a warning)
//   notes.txt       not a shop file: not looked at

#include "core/catalog/Catalog.h"
#include "core/catalog/IniFile.h"
#include "core/format/MultisellDocument.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace shopfixture {

inline const QByteArray kCatalog = "[system]\nitemscount=60\n[items]\n1=Iron Sword\n2=Лёгкий щит\n"
                                   "57=Кусок руды\n58=Bow\n";

inline Catalog catalog()
{
    return Catalog::fromIni(IniFile::fromBytes(kCatalog));
}

inline QString shop3001Text()
{
    return QStringLiteral("<item id=\"1\">\n"
                          "\t<ingredient id=\"57\" count=\"5\" enchant=\"0\"/>\n"
                          "\t<ingredient id=\"2\" count=\"1\" enchant=\"3\"/>\n"
                          "\t<production id=\"1\" count=\"1\" enchant=\"0\"/>\n"
                          "</item>\n"
                          "<item id=\"2\">\n"
                          "\t<ingredient id=\"58\" count=\"2\" enchant=\"0\"/>\n"
                          "\t<production id=\"2\" count=\"1\" enchant=\"0\"/>\n"
                          "</item>\n");
}

inline const QByteArray k3002 = "<?xml version=\"1.0\"?>\n"
                                "<!-- Ore trader -->\n"
                                "<list>\n"
                                "  <item id=\"7\"><production id=\"57\" count=\"10\" enchant=\"0\"/>\n"
                                "    <ingredient id=\"9000\" count=\"1\" enchant=\"0\"/></item>\n"
                                "</list>\n";

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes the folder in `root` (which exists); false when any part failed.
inline bool make(const QString &root)
{
    const QDir dir(root);
    const auto at = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    const QByteArray shop =
        multisell::fileBytes(multisell::documentText(QStringLiteral("Weapons"), shop3001Text()));
    return write(at("3001.xml"), shop) && write(at("broken.xml"), "<list>\n  <item id=\"1\">\n</list>\n")
           && write(at("other.xml"), "<config>\n  <item id=\"57\"/>\n</config>\n")
           && write(at("notes.txt"), "<list/>\n") && dir.mkpath(QStringLiteral("sub"))
           && write(at("sub/3002.xml"), k3002)
           && ::symlink(".", QFile::encodeName(at("loop")).constData()) == 0
           && ::symlink("self.xml", QFile::encodeName(at("self.xml")).constData()) == 0
           && ::mkfifo(QFile::encodeName(at("pipe.xml")).constData(), 0600) == 0;
}

} // namespace shopfixture
