#include "media/pictures/Plane.h"
#include "LibraryLogging.h"

#include "media/pictures/Bands.h"
#include "util/mem/ConstSection.h"

#include <QDebug>

#include <cstring>
#include <limits>

namespace Media {

namespace {

// A byte offset inside a section; one beyond the 32-bit range is left for the memory layer
// to cut (with its warning).
qint32 clampedOffset(qint64 offset)
{
    return qint32(
        qBound(qint64(std::numeric_limits<qint32>::min()), offset, qint64(std::numeric_limits<qint32>::max())));
}

void copyLine(const Mem::Section &destination, const Mem::Section &source)
{
    destination.setFrom(Mem::ConstSection(source));
}

} // namespace

Plane::Plane()
    : m_fullBytesPerLine(0)
    , m_validBytesPerLine(0)
{
}

Plane::Plane(const Mem::Section &memory, int fullBytesPerLine, int validBytesPerLine)
    : m_memory(memory)
    , m_fullBytesPerLine(fullBytesPerLine)
    , m_validBytesPerLine(validBytesPerLine)
{
    if (fullBytesPerLine > 0 && memory.size() % fullBytesPerLine != 0)
        qCWarning(lcLibrary) << "Media::Plane: fractional number of lines" << memory.size() << fullBytesPerLine;
}

int Plane::lineCount() const
{
    return m_fullBytesPerLine > 0 ? m_memory.size() / m_fullBytesPerLine : 0;
}

Mem::Section Plane::line(int n) const
{
    return m_memory.subsection(clampedOffset(qint64(n) * m_fullBytesPerLine), m_validBytesPerLine);
}

Plane Plane::withValidByteCount(int validBytesPerLine) const
{
    Plane plane = *this;
    plane.m_validBytesPerLine = validBytesPerLine;
    return plane;
}

namespace {

// Whether lines first to first + count - 1 lie wholly inside the plane's memory.
bool linesInside(const Plane &plane, int first, int count, int lineBytes)
{
    if (first < 0 || count <= 0 || lineBytes < 0 || plane.fullBytesPerLine() <= 0)
        return false;
    return qint64(first + count - 1) * plane.fullBytesPerLine() + lineBytes <= qint64(plane.mem().size());
}

} // namespace

void Plane::copyAllowingRightCrop(
    const Plane &destination, int firstDestinationLine, const Plane &source, int firstSourceLine, int lineCount)
{
    // Lines wholly inside both planes go straight over the bytes: a view per line costs more
    // than copying the line. Others take the views' checks and warnings.
    const int bytes = destination.m_validBytesPerLine;
    if (bytes <= source.m_validBytesPerLine && linesInside(destination, firstDestinationLine, lineCount, bytes)
        && linesInside(source, firstSourceLine, lineCount, bytes)) {
        unsigned char *target = destination.m_memory.ucharPtr();
        const unsigned char *from = source.m_memory.constUcharPtr();
        if (target && from) {
            const qint64 targetStride = destination.m_fullBytesPerLine;
            const qint64 sourceStride = source.m_fullBytesPerLine;
            const auto copyLines = [=](int first, int count) {
                for (int k = first; k < first + count; ++k)
                    memmove(target + (firstDestinationLine + k) * targetStride,
                        from + (firstSourceLine + k) * sourceStride, size_t(bytes));
            };
            // Bands only where the two do not overlap, so no band reads what another writes.
            const unsigned char *targetEnd = target + destination.m_memory.size();
            const unsigned char *sourceEnd = from + source.m_memory.size();
            if (targetEnd <= from || sourceEnd <= target)
                Bands::run(lineCount, Bands::countForWidth(lineCount, 2), copyLines);
            else
                copyLines(0, lineCount);
            return;
        }
    }
    for (int k = 0; k < lineCount; ++k) {
        const Mem::Section target = destination.line(firstDestinationLine + k);
        copyLine(target, source.line(firstSourceLine + k).left(target.size()));
    }
}

void Plane::copy(
    const Plane &destination, int firstDestinationLine, const Plane &source, int firstSourceLine, int lineCount)
{
    copyAllowingRightCrop(destination, firstDestinationLine, source, firstSourceLine, lineCount);
}

void Plane::copy(const Plane &destination, const Plane &source)
{
    const int lines = source.lineCount();
    for (int n = 0; n < lines; ++n)
        copyLine(destination.line(n), source.line(n));
}

void Plane::copySwappingLines(const Plane &destination, const Plane &source)
{
    const int lines = source.lineCount();
    for (int n = 0; n < lines; n += 2) {
        copyLine(destination.line(n), source.line(n + 1));
        copyLine(destination.line(n + 1), source.line(n));
    }
}

void Plane::copyOneField(const Plane &destination, const Plane &source, bool firstField)
{
    unsigned char *target = destination.m_memory.ucharPtr();
    const unsigned char *from = source.m_memory.constUcharPtr();
    if (!target || !from)
        return;
    const qint64 targetSize = destination.m_memory.size();
    const qint64 sourceSize = source.m_memory.size();
    const int sourceLines = source.lineCount();
    const int lines = destination.lineCount();
    for (int i = 0; i < lines; ++i) {
        const qint64 sourceLine = 2 * qint64(i) + (firstField ? 0 : 1);
        if (sourceLine >= sourceLines)
            break;
        const qint64 targetOffset = qint64(i) * destination.m_fullBytesPerLine;
        const qint64 sourceOffset = sourceLine * source.m_fullBytesPerLine;
        const qint64 bytes = qMin(qMin(qint64(destination.m_validBytesPerLine), targetSize - targetOffset),
            qMin(qint64(source.m_validBytesPerLine), sourceSize - sourceOffset));
        if (bytes > 0)
            memcpy(target + targetOffset, from + sourceOffset, size_t(bytes));
    }
}

void Plane::copyAllowingCrop(const Plane &destination, int firstDestinationLine, int firstDestinationByte,
    const Plane &source, int firstSourceLine, int firstSourceByte, int lineCount, int byteCount)
{
    const int bandCount = Bands::countForWidth(lineCount, 2);
    Bands::run(lineCount, bandCount, [=](int first, int count) {
        for (int k = 0; k < count; ++k) {
            const Mem::Section from = source.line(firstSourceLine + first + k).subsection(firstSourceByte, byteCount);
            const Mem::Section to
                = destination.line(firstDestinationLine + first + k).subsection(firstDestinationByte, byteCount);
            copyLine(to, from);
        }
    });
}

} // namespace Media
