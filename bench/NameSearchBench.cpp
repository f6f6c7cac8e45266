// One keystroke of the picker's find-by-name over a 1,000,000-item catalog,
// against a bare byte scan of the same text (memchr for the text's first
// byte). The text is one no name holds, so both read the whole catalog.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "core/catalog/Catalog.h"
#include "core/catalog/NameSearch.h"
#include "core/io/TextCodec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

using benchdata::Encoding;

namespace {

const Catalog &loaded(Encoding encoding)
{
    static std::map<Encoding, Catalog> catalogs;
    auto it = catalogs.find(encoding);
    if (it == catalogs.end())
        it = catalogs.emplace(encoding, Catalog::load(benchdata::itemsFile(1'000'000, encoding).path)).first;
    return it->second;
}

QByteArray inFileEncoding(const QString &text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : textcodec::encodeWindows1251(text);
}

void searchLimit(benchmark::State &state, Encoding encoding, const char *utf8Text)
{
    const QByteArray &bytes = loaded(encoding).ini().text();
    const char first = inFileEncoding(QString::fromUtf8(utf8Text), encoding).at(0);
    for (auto _ : state) {
        std::int64_t hits = 0;
        const char *p = bytes.constData();
        const char *const end = p + bytes.size();
        while (const void *hit = std::memchr(p, first, size_t(end - p))) {
            ++hits;
            p = static_cast<const char *>(hit) + 1;
        }
        benchmark::DoNotOptimize(hits);
    }
}

void searchOurs(benchmark::State &state, Encoding encoding, const char *utf8Text)
{
    const Catalog &catalog = loaded(encoding);
    const QString text = QString::fromUtf8(utf8Text);
    for (auto _ : state) {
        const NameSearch search(catalog, text);
        benchmark::DoNotOptimize(search.findFrom(1));
    }
}

} // namespace

void registerNameSearchBenchmarks()
{
    struct Case
    {
        Encoding encoding;
        const char *label;
        const char *text;
    };
    const Case cases[] = {
        {Encoding::Windows1251, "latin", "qzx"},
        {Encoding::Windows1251, "cyrillic", "щщщ"},
        {Encoding::Utf8, "cyrillic", "щщщ"},
        {Encoding::Utf8, "latin", "qzx"},
        // Three spellings of the first letter: s, S and the long s.
        {Encoding::Utf8, "latin-s", "sqz"},
        {Encoding::Utf8, "cyrillic-o", "оъщ"}, // о, О and the rounded о
    };
    for (const Case &c : cases) {
        const std::string suffix = std::string(benchdata::encodingName(c.encoding)) + "/" + c.label;
        const auto timed = [](benchmark::internal::Benchmark *b) {
            repeated(b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3));
        };
        timed(benchmark::RegisterBenchmark(("name_search/limit/" + suffix).c_str(), searchLimit, c.encoding, c.text));
        timed(benchmark::RegisterBenchmark(("name_search/ours/" + suffix).c_str(), searchOurs, c.encoding, c.text));
    }
}
