#pragma once

#include <QString>
#include <cstdint>

// Made-up item catalogs for the benchmarks: "items.ini" files in the layout
// the program reads, with names of the length real catalogs have (Russian in
// Windows-1251 or UTF-8, some English), written once per run into a
// temporary folder and reused by every benchmark that asks for the same one.
namespace benchdata {

enum class Encoding { Windows1251, Utf8 };

struct ItemsFile
{
    QString path;
    std::int64_t items = 0;
    std::int64_t bytes = 0;
};

const ItemsFile &itemsFile(std::int64_t items, Encoding encoding);

// The folder the files live in (removed at exit).
QString workDir();

// The shop text of `entries` entry blocks, as the editor builds it.
QString shopText(int entries);

const char *encodingName(Encoding encoding);

} // namespace benchdata
