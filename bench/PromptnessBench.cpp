// How long the answers the tests check take: a catalog with a huge count, each
// kind of line end, hostile catalogs (garbage, 50 MB lines, 100,000
// sections), what is no catalog at all (a FIFO, a device, a sparse 4 GiB
// file), a bounded read of a FIFO or a device, and closing the splash in the
// middle of a long read. The tests check what is answered; these rows time it
// against the bounds the tests once held.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"
#include "tests/support/FixtureFile.h"

#include "core/io/BoundedFile.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/IniFile.h"
#include "gui/Unit4.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// Being 64-bit, it keeps size products such as 50 * kMiB in 64 bits too.
constexpr qint64 kMiB = 1 << 20;

QString folder()
{
    static const QString path = [] {
        const QString p = benchdata::workDir() + QStringLiteral("/promptness");
        QDir().mkpath(p);
        return p;
    }();
    return path;
}

using Writer = filetest::FixtureFile;

using Maker = std::function<void(Writer &)>;

// The file `name` made once by `make`, its path.
QString fixture(const std::string &name, const Maker &make)
{
    // The name alone is the key: a second maker under the same name is not run, and the first
    // file's path comes back. Names must therefore be unique among the fixtures.
    static std::map<std::string, QString> made;
    auto &path = made[name];
    // Slashes become dashes to keep the file in one folder: "line_ends/LF/100000" is stored as
    // "line_ends-LF-100000.ini". The inner scope destroys the writer before the path is handed
    // out.
    if (path.isEmpty()) {
        path = folder() + u'/' + QString::fromStdString(name).replace(u'/', u'-') + QStringLiteral(".ini");
        Writer out(path);
        make(out);
    }
    return path;
}

void load(benchmark::State &state, const QString &path)
{
    // The catalog is destroyed inside the loop, so each timing covers loading and tearing down.
    for (auto _ : state) {
        const Catalog catalog = Catalog::load(path);
        benchmark::DoNotOptimize(catalog.rowCount());
    }
}

// The file is made before the timed loop starts, and the benchmark library may call this several
// times while settling the iteration count; later calls reuse the file.
void loadMade(benchmark::State &state, std::string name, Maker make)
{
    load(state, fixture(name, make));
}

Maker itemsWithLineEnd(QByteArray end, int count, QByteArray mark)
{
    // Captures by value, since the maker runs long after the arguments are gone. Rows 500, 1500,
    // 2500 and so on are left out while itemscount keeps the full number, so a count of 100,000
    // has 100 gaps.
    return [=](Writer &out) {
        out << mark << "[system]" << end << "itemscount=" << QByteArray::number(count) << end << "[items]" << end;
        for (int r = 1; r <= count; ++r) {
            if (r % 1000 != 500)
                out << QByteArray::number(r) << "=Item " << QByteArray::number(r) << end;
        }
    };
}

// What stands at the catalog's place, none of it a file to read.
enum class NotAFile { Fifo, LinkToZero, LinkToUrandom, Sparse4GiB, JustTooLarge };

QString notAFile(NotAFile what)
{
    const QString path = folder() + QStringLiteral("/not-a-file-%1").arg(int(what));
    // exists() follows links and reports false for a dangling one, hence the second test. Neither
    // opens the path, so a FIFO cannot block here.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return path;
    switch (what) {
    case NotAFile::Fifo:
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        break;
    case NotAFile::LinkToZero:
        QFile::link(QStringLiteral("/dev/zero"), path);
        break;
    case NotAFile::LinkToUrandom:
        QFile::link(QStringLiteral("/dev/urandom"), path);
        break;
    // Resizing sets the length without writing data, so on a file system with sparse files this
    // takes almost no disk space.
    case NotAFile::Sparse4GiB: {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.resize(qint64(4) << 30);
        break;
    }
    // One byte past the constant, so the case moves along if the constant changes.
    case NotAFile::JustTooLarge: {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.resize(IniFile::kMaxFileBytes + 1);
        break;
    }
    }
    return path;
}

// Runs `work` on a thread of its own; a call blocked for 10 s is freed (a
// writer comes and goes on a FIFO) and reported, so the run cannot hang.
bool answered(benchmark::State &state, const QString &path, const std::function<void()> &work)
{
    // The thread is joined on both ways out, which is what lets callers pass lambdas that capture
    // their locals by reference.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    if (thread->wait(QDeadlineTimer(10'000)))
        return true;
    ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    // The non-blocking open above succeeds on a FIFO if a reader is there; closing it again then
    // gives that reader end of file. The thread must finish before its QThread is destroyed, since
    // destroying a running one is fatal.
    thread->wait();
    state.SkipWithError("blocked");
    return false;
}

void loadNotAFile(benchmark::State &state, NotAFile what)
{
    const QString path = notAFile(what);
    // The time includes starting and joining the helper thread. A blocked call has already marked
    // the state as skipped, so the loop is left at once.
    for (auto _ : state) {
        if (!answered(state, path, [&] { benchmark::DoNotOptimize(Catalog::load(path).rowCount()); }))
            break;
    }
}

void boundedRead(benchmark::State &state, NotAFile what)
{
    // Shares its path with loadNotAFile; whichever runs first creates the object, so either
    // benchmark can be run alone.
    const QString path = notAFile(what);
    for (auto _ : state) {
        if (!answered(state, path, [&] { benchmark::DoNotOptimize(boundedfile::read(path, 100).fault); }))
            break;
    }
}

// The splash closed right after it began reading a sparse 512 MiB catalog:
// the time from the close to the splash gone, its reader stopped and joined.
void splashClose(benchmark::State &state)
{
    const QString path = folder() + QStringLiteral("/sparse-512MiB.ini");
    if (!QFileInfo::exists(path)) {
        QFile big(path);
        if (!big.open(QIODevice::WriteOnly) || !big.resize(qint64(512) << 20)) {
            state.SkipWithError("cannot make the sparse catalog");
            return;
        }
    }
    for (auto _ : state) {
        // Building and starting the splash stay outside the measurement. processEvents() handles
        // what start() queued on this thread before the clock resumes, so the timed part is the
        // close and the destruction.
        state.PauseTiming();
        auto splash = std::make_unique<Tss>();
        splash->setCatalogPath(path);
        splash->start();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        splash->close();
        splash.reset();
    }
}

} // namespace

void registerPromptnessBenchmarks()
{
    // Wall-clock time matters here: some of these benchmarks do their work on another thread,
    // which the main thread's CPU time would miss.
    const auto ms = [](benchmark::internal::Benchmark *b) {
        return repeated(b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.1));
    };

    // Claims two billion items, which still fits a signed 32-bit integer, but holds ten. Work that
    // grows with the claimed count instead of the rows present would show up in this time.
    ms(benchmark::RegisterBenchmark("promptness/huge_count", loadMade, std::string("huge-count"), Maker([](Writer &out) {
        out << "[system]\nitemscount=2000000000\n[items]\n";
        for (int r = 1; r <= 10; ++r)
            out << QByteArray::number(r) << "=Item " << QByteArray::number(r) << "\n";
    })));

    const struct
    {
        const char *name;
        QByteArray end;
        int count;
        QByteArray mark;
    } lineEnds[] = {
        {"LF/100000", "\n", 100'000, {}},
        {"CR/100000", "\r", 100'000, {}},
        {"CRLF/100000", "\r\n", 100'000, {}},
        {"CRLF/400000", "\r\n", 400'000, {}},
        {"CRLF_mark/400000", "\r\n", 400'000, "\xEF\xBB\xBF"},
    };
    // The name serves as both the benchmark label and the fixture key. The two plain CRLF sizes
    // differ by a factor of four, which shows how the time grows with the rows.
    for (const auto &c : lineEnds) {
        const std::string name = std::string("line_ends/") + c.name;
        ms(benchmark::RegisterBenchmark(("promptness/" + name).c_str(), loadMade, name,
                                        itemsWithLineEnd(c.end, c.count, c.mark)));
    }

    const QByteArray head3 = "[system]\nitemscount=3\n[items]\n";
    const qint64 fifty = 50 * kMiB;
    constexpr int kSections = 100'000;
    // These makers run after this function has returned, so head3 and fifty are captured by value;
    // capturing by reference would leave them dangling.
    const std::pair<const char *, Maker> hostile[] = {
        {"garbage_4MB", [](Writer &out) { out.garbage(4 * kMiB, 1); }},
        {"garbage_then_catalog", [=](Writer &out) {
             out.garbage(kMiB, 2);
             out << "\n" << head3 << "1=One\n3=Three\n";
         }},
        {"nul_1MB", [](Writer &out) { out.repeat(QByteArrayView("\0", 1), kMiB); }},
        {"line_50MB_name", [=](Writer &out) {
             // 3,276,800 repeats of 16 bytes make a 50 MiB name. Row 2 comes after it, so the end
             // of the long line has to be found, and row 3 is missing.
             out << head3 << "1=";
             out.repeat("aaaaaaaaaaaaaaaa", fifty / 16);
             out << "\n2=Two\n";
         }},
        {"line_50MB_cyrillic_utf8", [=](Writer &out) {
             // Each 4-byte repeat is two whole two-byte letters, so the text stays valid UTF-8 to
             // its end. No line end follows.
             out << "[system]\r\nitemscount=1\r\n[items]\r\n1=";
             out.repeat("\xD0\x96\xD1\x8F", fifty / 4);
         }},
        {"line_50MB_no_equals", [=](Writer &out) {
             // The header and all the 16-byte repeats form one line with neither an equals sign
             // nor a line end.
             out << "[items]";
             out.repeat("[system]        ", fifty / 16);
         }},
        {"sections_100000_before", [=](Writer &out) {
             // Each leading section carries decoy keys with the names of real ones; the real
             // [system] and [items] come last.
             for (int i = 1; i <= kSections; ++i)
                 out << "[section " << QByteArray::number(i) << "]\n1=Wrong\nitemscount=9\n";
             out << head3 << "1=One\n2=Two\n3=Three\n";
         }},
        {"item_sections_100000", [=](Writer &out) {
             // Every row sits under its own [items] header, so the section is reopened 100,000
             // times.
             out << "[system]\nitemscount=" << QByteArray::number(kSections) << "\n";
             for (int i = 1; i <= kSections; ++i)
                 out << "[items]\n" << QByteArray::number(i) << "=Item " << QByteArray::number(i) << "\n";
         }},
        {"system_sections_100000", [=](Writer &out) {
             out.repeat("[system]\n", kSections);
             out << "itemscount=3\n[items]\n1=One\n";
         }},
        {"utf8_1MB_then_cp1251", [=](Writer &out) {
             // The start is valid UTF-8, followed by 65,536 comment lines of 17 bytes, about 1.1
             // MB. The last name is not valid UTF-8, so a look at the beginning alone would
             // suggest the wrong encoding.
             out << head3 << "1=\xD0\x9C\xD0\xB5\xD1\x87\n";
             out.repeat("; \xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\n", kMiB / 16);
             out << "2=\xD9\xE8\xF2";
         }},
        {"utf16le_50000_cr", [](Writer &out) {
             QString all = QStringLiteral(u"\uFEFF[system]\ritemscount=50000\r[items]\r");
             for (int i = 1; i <= 50'000; ++i)
                 all += QStringLiteral(u"%1=Предмет %1\r").arg(i);
             // size() counts 16-bit units, so it is doubled to get bytes.
             out << QByteArrayView(reinterpret_cast<const char *>(all.utf16()), all.size() * 2);
         }},
        {"line_ends_10000", [](Writer &out) {
             const QByteArray ends[] = {"\r", "\n", "\r\n", "\n\r", "\r\r\n", "\r\n\n", "\n\n\r\r"};
             out << "[system]\ritemscount=10000\r\n[items]\n\r";
             // The remainder picks the line end: row 1 gets "\n", row 7 gets "\r". The 7 must
             // match the length of the array; some of the endings also leave blank lines.
             for (int i = 1; i <= 10'000; ++i)
                 out << QByteArray::number(i) << "=Item " << QByteArray::number(i) << ends[i % 7];
         }},
        {"crs_1MB", [](Writer &out) { out.repeat("\r", kMiB); }},
    };
    for (const auto &[what, make] : hostile) {
        const std::string name = std::string("hostile/") + what;
        ms(benchmark::RegisterBenchmark(("promptness/" + name).c_str(), loadMade, name, make));
    }

    const std::pair<const char *, NotAFile> notFiles[] = {
        {"fifo", NotAFile::Fifo},
        {"link_to_zero", NotAFile::LinkToZero},
        {"link_to_urandom", NotAFile::LinkToUrandom},
        {"sparse_4GiB", NotAFile::Sparse4GiB},
        {"just_too_large", NotAFile::JustTooLarge},
    };
    for (const auto &[what, kind] : notFiles)
        ms(benchmark::RegisterBenchmark((std::string("promptness/not_a_catalog/") + what).c_str(), loadNotAFile, kind));
    // The bounded read is timed for just two of the five kinds, the FIFO and the link to
    // /dev/zero.
    for (const auto &[what, kind] : notFiles) {
        if (kind == NotAFile::Fifo || kind == NotAFile::LinkToZero)
            ms(benchmark::RegisterBenchmark((std::string("promptness/bounded_read/") + what).c_str(), boundedRead, kind));
    }

    ms(benchmark::RegisterBenchmark("promptness/splash_close", splashClose));
}
