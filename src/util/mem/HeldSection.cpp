/*
 * Cuts, copies and fills views whose block the caller keeps alive. Cuts are given relative to the
 * view but stored relative to the block, and clipping keeps them inside the parent view, so a cut
 * of a cut cannot reach beyond the first.
 */
#include "util/mem/HeldSection.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <cstring>

namespace Mem {

// With a section at 10 of size 20, a request for (15, 10) ends at 25, is cut to 20 and gives (25,
// 5).
Span clippedSubspanOutside(const Span &section, const Span &requested)
{
    const qint32 sectionSize = qMax(section.size(), 0);
    qint32 start = requested.start();
    if (start > sectionSize) {
        qCWarning(lcLibrary) << "Mem::SectionBase subsection start adjusted to" << sectionSize;
        start = sectionSize;
    } else if (start < 0) {
        qCWarning(lcLibrary) << "Mem::SectionBase subsection start adjusted to" << 0;
        start = 0;
    }
    // From the requested start, widened so that start + size cannot overflow.
    qint64 end = requested.end();
    // The end comes from the start as requested, not as adjusted: (-5, 10) ends at 5 and keeps 5
    // bytes, not 10.
    if (end > sectionSize) {
        qCWarning(lcLibrary) << "Mem::SectionBase subsection end adjusted to" << sectionSize;
        end = sectionSize;
    } else if (end < start) {
        // Reached by a negative size or by a request wholly before the section, such as (-5, 3);
        // the result is empty.
        qCWarning(lcLibrary) << "Mem::SectionBase subsection end adjusted to" << start;
        end = start;
    }
    return Span(section.start() + start, qint32(end - start));
}

QByteArray HeldConstSection::copyToByteArray() const
{
    if (!m_block)
        return QByteArray();
    const unsigned char *bytes = start();
    // A block without bytes gives an empty array that is not null, which tells it apart from a
    // null view.
    if (!bytes)
        return QByteArray("");
    return QByteArray(reinterpret_cast<const char *>(bytes), m_span.size());
}

QByteArray HeldConstSection::referringByteArray() const
{
    const char *bytes = constCharPtr();
    if (!bytes)
        return QByteArray();
    return QByteArray::fromRawData(bytes, m_span.size());
}

HeldConstSection HeldConstSection::subsection(const Span &span) const
{
    return HeldConstSection(m_block, clippedSubspan(m_span, span));
}

void HeldSection::fillWithChar(char c) const
{
    unsigned char *bytes = start();
    if (bytes && size() > 0)
        memset(bytes, c, size_t(size()));
}

HeldSection HeldSection::subsection(const Span &span) const
{
    return HeldSection(m_block, clippedSubspan(m_span, span));
}

} // namespace Mem
