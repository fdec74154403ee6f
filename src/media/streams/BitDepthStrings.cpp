/*
 * Turns bit depths into display texts and back; the parser compares against the formatter's own
 * output, so the two directions cannot drift apart.
 */
#include "media/streams/BitDepthStrings.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QString>

namespace Media {

QString stringFromBitDepth(const BitDepth &depth)
{
    switch (depth) {
    case BitDepth1:
    case BitDepth5:
    case BitDepth8:
    case BitDepth10:
    case BitDepth12:
    case BitDepth16:
        return QStringLiteral("%1-bit").arg(int(depth));
    }
    // Reached by a value outside the listed cases; bitDepthFromString() does not match this text
    // and falls back to 8.
    return QStringLiteral("?-bit");
}

BitDepth bitDepthFromString(const QString &text)
{
    static const BitDepth order[] = {BitDepth8, BitDepth10, BitDepth16, BitDepth12, BitDepth1, BitDepth5};
    for (BitDepth depth : order) {
        if (text.compare(stringFromBitDepth(depth), Qt::CaseInsensitive) == 0)
            return depth;
    }
    qCWarning(lcLibrary) << "BitDepth string" << text << "not recognised";
    return BitDepth8;
}

} // namespace Media
