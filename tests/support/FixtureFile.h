#pragma once

// A large fixture file written in pieces of a mebibyte, so that a 50 MB line
// or a million sections never sit in memory whole: the hostile catalogs of the
// tests and the benchmarks that time them.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>

namespace filetest {

class FixtureFile
{
public:
    explicit FixtureFile(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the fixture %s", qPrintable(m_file.fileName()));
    }
    ~FixtureFile() { flush(); }
    FixtureFile(const FixtureFile &) = delete;
    FixtureFile &operator=(const FixtureFile &) = delete;

    FixtureFile &operator<<(QByteArrayView bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= kChunk)
            flush();
        return *this;
    }
    // `bytes` `times` times over.
    void repeat(QByteArrayView bytes, qint64 times)
    {
        const qint64 perChunk = std::max<qint64>(1, kChunk / std::max<qsizetype>(1, bytes.size()));
        const QByteArray chunk = bytes.toByteArray().repeated(qsizetype(std::min(times, perChunk)));
        for (; times >= perChunk; times -= perChunk)
            *this << chunk;
        for (; times > 0; --times)
            *this << bytes;
    }
    // `size` bytes from a random generator with a fixed seed: the same bytes every run.
    void garbage(qint64 size, quint32 seed)
    {
        QRandomGenerator random(seed);
        QByteArray chunk(kChunk, Qt::Uninitialized);
        while (size > 0) {
            random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), kChunk / 4);
            const qint64 n = std::min<qint64>(size, kChunk);
            *this << QByteArrayView(chunk.constData(), n);
            size -= n;
        }
    }
    void flush()
    {
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            qFatal("cannot write the fixture %s", qPrintable(m_file.fileName()));
        m_buffer.clear();
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    QFile m_file;
    QByteArray m_buffer;
};

} // namespace filetest
