#include "core/xml/ShopXml.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shopxml {

std::pair<qsizetype, qsizetype> Lines::at(qsizetype offset)
{
    if (m_lines == 0)
        lineStart(0);
    const qsizetype n = m_text.size();
    const qsizetype to = std::min(offset, n);
    if (to > m_counted) {
        // The line starts up to `to`, counted on from where the last call
        // stopped. A CR ends a line only when no LF follows it; the LF ends it then.
        const QChar *data = m_text.constData();
        const auto count = [&](qsizetype from, qsizetype end) {
            for (qsizetype i = from; i < end; ++i) {
                const char16_t c = data[i].unicode();
                if (c <= u'\r' && (c == u'\n' || (c == u'\r' && (i + 1 >= n || data[i + 1] != u'\n'))))
                    lineStart(i + 1);
            }
        };
        qsizetype i = m_counted;
#if defined(__SSE2__)
        // Eight code units at a time, while the one after them can be read
        // too (it tells whether a CR is followed by an LF): a bit for each
        // line break, the even bits of the byte masks.
        const __m128i lf = _mm_set1_epi16(u'\n');
        const __m128i cr = _mm_set1_epi16(u'\r');
        for (; i < to && i + 9 <= n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i lfAt = _mm_cmpeq_epi16(v, lf);
            const __m128i crAt = _mm_cmpeq_epi16(v, cr);
            // Most blocks hold no line end at all.
            if (_mm_movemask_epi8(_mm_or_si128(lfAt, crAt)) == 0)
                continue;
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 1));
            const unsigned lfs = unsigned(_mm_movemask_epi8(lfAt));
            const unsigned crs = unsigned(_mm_movemask_epi8(crAt)) & ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(after, lf)));
            unsigned breaks = (lfs | crs) & 0x5555u;
            if (to - i < 8)
                breaks &= (1u << (2 * (to - i))) - 1;
            for (; breaks != 0; breaks &= breaks - 1)
                lineStart(i + std::countr_zero(breaks) / 2 + 1);
        }
        i = std::min(i, to);
#endif
        count(i, to);
        m_counted = to;
    }
    // Mostly on the last line: offsets come in increasing order.
    if (offset >= m_last)
        return {m_lines, offset - m_last + 1};
    // Earlier: from the last mark at or before it, line by line.
    const auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), offset) - 1;
    qsizetype line = qsizetype(mark - m_marks.begin()) * kMarkEvery + 1;
    qsizetype start = *mark;
    const QChar *data = m_text.constData();
    for (qsizetype i = start; i < offset; ++i) {
        const char16_t c = data[i].unicode();
        if (c <= u'\r' && (c == u'\n' || (c == u'\r' && (i + 1 >= n || data[i + 1] != u'\n')))) {
            ++line;
            start = i + 1;
        }
    }
    return {line, offset - start + 1};
}

} // namespace shopxml
