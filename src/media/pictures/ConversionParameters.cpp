/*
 * Works out which window of the source is read and which window of the destination is written.
 * Both pictures are first turned into frame formats, then the padding rules derive margins from
 * their sizes and display corners, and last the display rectangles are moved to those margins. The
 * margins must be computed before a rectangle is moved, because the rules read the original
 * corners.
 */
#include "media/pictures/ConversionParameters.h"

#include "media/pictures/Picture.h"

#include <QRect>

namespace Media {

namespace {

FrameFormat formatOf(const Picture &picture)
{
    const FrameGeometry geometry = picture.geometry();
    const FrameSize display = geometry.displaySize();
    FrameFormat format;
    format.setSize(geometry.fullSize());
    // The corners are inclusive, hence the -1: a window 720 wide at left 0 ends at column 719.
    format.setDisplayRect(QRect(QPoint(geometry.displayLeft(), geometry.displayTop()),
        QPoint(geometry.displayLeft() + display.width() - 1, geometry.displayTop() + display.height() - 1)));
    format.setDominance(picture.dominance());
    format.setPhysicalDominance(picture.physicalDominance());
    format.setPixelPacking(picture.pixelPacking());
    return format;
}

int extraLines(const Picture &picture)
{
    return picture.fullSize().height() - picture.displaySize().height();
}

int extraColumns(const Picture &picture)
{
    return picture.fullSize().width() - picture.displaySize().width();
}

// Both windows as rectangles (inclusive edges) from a left-top corner and a size.
QRect placed(int left, int top, int width, int height)
{
    return QRect(QPoint(left, top), QPoint(left + width - 1, top + height - 1));
}

} // namespace

ConversionParameters::ConversionParameters() = default;

ConversionParameters::ConversionParameters(const Picture &source, const Picture &destination)
    : m_destFormat(formatOf(destination))
    , m_sourceFormat(formatOf(source))
{
    // Both start at zero because the rules leave some fields unwritten, and those must count as no
    // margin.
    Padding sourcePadding;
    Padding destinationPadding;
    calcVerticalPadding(source, destination, sourcePadding, destinationPadding);
    calcHorizontalPadding(source, destination, sourcePadding, destinationPadding);

    const bool mismatch = m_sourceFormat.isInterlaced() && m_destFormat.isInterlaced()
        && m_sourceFormat.dominance() != m_destFormat.dominance();
    if (mismatch)
        destinationPadding.top += 1;

    // With no margin and no mismatch the window stays where the picture placed it. Otherwise both
    // edges are set, so a margin of 0 then moves that edge to 0.
    if (sourcePadding.top != 0 || sourcePadding.left != 0 || mismatch) {
        const QRect rect = m_sourceFormat.displayRect();
        m_sourceFormat.setDisplayRect(
            placed(sourcePadding.left, sourcePadding.top, rect.width(), rect.height() - (mismatch ? 1 : 0)));
    }
    if (destinationPadding.top != 0 || destinationPadding.left != 0) {
        const QRect rect = m_destFormat.displayRect();
        // A window moved down by a dominance mismatch loses the line that would lie below the
        // frame; the source gives one line less anyway.
        const int height = qMin(rect.height(), m_destFormat.height() - destinationPadding.top);
        m_destFormat.setDisplayRect(placed(destinationPadding.left, destinationPadding.top, rect.width(), height));
    }
}

void ConversionParameters::calcVerticalPadding(
    const Picture &source, const Picture &destination, Padding &sourcePadding, Padding &destinationPadding) const
{
    const int sourceExtra = extraLines(source);
    const int destinationExtra = extraLines(destination);
    // Windows of different size are put at the bottom of their frames, with all extra lines above
    // them, whatever their own top is.
    if (source.displaySize() != destination.displaySize()) {
        sourcePadding.top = sourceExtra;
        destinationPadding.top = destinationExtra;
        return;
    }
    if (destinationExtra > sourceExtra) {
        destinationPadding.top = destinationExtra - sourceExtra;
        sourcePadding.top = 0;
        return;
    }
    const QRect sourceRect = m_sourceFormat.displayRect();
    if (sourceRect.top() != 0) {
        sourcePadding.top = sourceRect.top();
        sourcePadding.bottom = source.fullSize().height() - sourcePadding.top - source.displaySize().height();
    } else if (sourceExtra == destinationExtra) {
        sourcePadding.top = sourceExtra;
    } else {
        destinationPadding.top = 0;
        sourcePadding.top = sourceExtra - destinationExtra;
    }
    const QRect destinationRect = m_destFormat.displayRect();
    if (destinationRect.top() != 0) {
        destinationPadding.top = destinationRect.top();
        destinationPadding.bottom
            = destination.fullSize().height() - destinationPadding.top - destination.displaySize().height();
    } else if (sourceExtra == destinationExtra) {
        destinationPadding.top = destinationExtra;
    }
}

void ConversionParameters::calcHorizontalPadding(
    const Picture &source, const Picture &destination, Padding &sourcePadding, Padding &destinationPadding) const
{
    const int sourceExtra = extraColumns(source);
    const int destinationExtra = extraColumns(destination);
    const int sourceLeft = m_sourceFormat.displayRect().left();
    const int destinationLeft = m_destFormat.displayRect().left();
    // Windows of equal size are never centred: a margin is taken only from a picture's own left
    // edge, and otherwise stays 0.
    if (source.displaySize() == destination.displaySize()) {
        if (sourceExtra > 0 && sourceLeft != 0) {
            sourcePadding.left = sourceLeft;
            sourcePadding.right = source.fullSize().width() - sourceLeft - source.displaySize().width();
        }
        if (destinationExtra > 0 && destinationLeft != 0) {
            destinationPadding.left = destinationLeft;
            destinationPadding.right
                = destination.fullSize().width() - destinationLeft - destination.displaySize().width();
        }
        return;
    }
    if (sourceExtra > 0)
        sourcePadding.left = sourceLeft != 0 ? sourceLeft : sourceExtra / 2;
    if (destinationExtra > 0) {
        // Centred by the source's margin, but never further right than the destination's own
        // extra columns allow: the window must end inside the destination's lines.
        const int left = destinationLeft != 0 ? destinationLeft : sourceExtra / 2;
        // With no left edge given, 16 extra source columns ask for 8. A destination with only 4
        // extra columns gets left 4 and right 0.
        destinationPadding.left = qBound(0, left, destinationExtra);
        destinationPadding.right = destinationExtra - destinationPadding.left;
    }
}

} // namespace Media
