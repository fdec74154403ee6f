/*
 * Wraps the 16-bit number that identifies a property inside a local set, and gives names to the
 * numbers the parser looks up. The set classes pass these named tags to LocalSet to fetch their
 * values, while Primer builds tags from the numbers it finds in the file. A tag is a plain value,
 * compared and ordered by its number alone.
 */
#pragma once

#include <QDebug>
#include <QString>

namespace Mxf {

// The local tag of a local-set entry (high byte first in the file), with the tags the parser
// reads by their fixed numbers.
class TwoByteTag
{
public:
    // Yields tag 0, which is also what Primer::fromKey() returns for an unlisted label, through
    // the default of QMap::value().
    TwoByteTag() = default;
    // The high byte comes first, as in the file: 0x3C and 0x0A make 0x3C0A. Swapping the arguments
    // gives another valid-looking tag, 0x0A3C.
    TwoByteTag(unsigned char high, unsigned char low)
        : m_value(static_cast<unsigned short>(high << 8 | low))
    {
    }
    // Left implicit on purpose of use: the named functions below return bare numbers and would not
    // compile if this were explicit.
    TwoByteTag(unsigned short value)
        : m_value(value)
    {
    }

    unsigned short value() const { return m_value; }
    bool operator==(const TwoByteTag &other) const { return m_value == other.m_value; }
    bool operator!=(const TwoByteTag &other) const { return m_value != other.m_value; }
    // Plain numeric order, which is what QMap asks of a key type.
    bool operator<(const TwoByteTag &other) const { return m_value < other.m_value; }
    // "0x3c0a".
    QString toString() const;

    // Except for descriptorStartInEssence(), the numbers from here on lie below 0x8000, outside
    // the dynamic range that a file's primer assigns. They can therefore be looked up without a
    // primer.
    static TwoByteTag descriptorDuration() { return 0x3002; }
    static TwoByteTag descriptorSampleRate() { return 0x3001; }
    static TwoByteTag descriptorPictureEssenceCoding() { return 0x3201; }
    // Height has the lower number and width the higher, here and in the sampled and displayed
    // sizes: 0x3202 is the height and 0x3203 the width. The offsets go the other way, with X
    // before Y.
    static TwoByteTag descriptorStoredWidth() { return 0x3203; }
    static TwoByteTag descriptorStoredHeight() { return 0x3202; }
    static TwoByteTag descriptorFrameLayout() { return 0x320C; }
    static TwoByteTag descriptorVideoLineMap() { return 0x320D; }
    static TwoByteTag descriptorAspectRatio() { return 0x320E; }
    static TwoByteTag descriptorComponentWidth() { return 0x3301; }
    static TwoByteTag descriptorHorizontalSubsampling() { return 0x3302; }
    static TwoByteTag descriptorVerticalSubsampling() { return 0x3308; }
    static TwoByteTag descriptorComponentDepth() { return 0x3301; }
    static TwoByteTag descriptorLinkedTrackId() { return 0x3006; }
    static TwoByteTag descriptorQuantizationBits() { return 0x3D01; }
    static TwoByteTag descriptorChannelCount() { return 0x3D07; }
    static TwoByteTag descriptorAudioAvgBps() { return 0x3D09; }
    static TwoByteTag descriptorAudioSamplingRate() { return 0x3D03; }
    static TwoByteTag descriptorAudioLocked() { return 0x3D02; }
    static TwoByteTag descriptorAudioBlockAlign() { return 0x3D0A; }
    static TwoByteTag descriptorAudioRefLevel() { return 0x3D04; }
    static TwoByteTag descriptorAudioDialNorm() { return 0x3D0C; }
    static TwoByteTag descriptorAudioElectroSpatialFormulation() { return 0x3D05; }
    // No fixed tag in the standard: a dynamic-range value used as a fixed one.
    static TwoByteTag descriptorStartInEssence() { return 0xFFF3; }
    static TwoByteTag indexTableSegmentEditUnitByteCount() { return 0x3F05; }
    static TwoByteTag indexTableSegmentIndexEditRate() { return 0x3F0B; }
    static TwoByteTag indexTableSegmentIndexStartPosition() { return 0x3F0C; }
    static TwoByteTag indexTableSegmentIndexDuration() { return 0x3F0D; }
    // The index SID and body SID are neighbours, 0x3F06 and 0x3F07: the first names the index
    // stream, the second the essence stream it describes.
    static TwoByteTag indexTableSegmentIndexSid() { return 0x3F06; }
    static TwoByteTag indexTableSegmentBodySid() { return 0x3F07; }
    static TwoByteTag indexTableSegmentSliceCount() { return 0x3F08; }
    static TwoByteTag indexTableSegmentDeltaEntryArray() { return 0x3F09; }
    static TwoByteTag indexTableSegmentIndexEntryArray() { return 0x3F0A; }
    static TwoByteTag packageId() { return 0x4401; }
    static TwoByteTag packageName() { return 0x4402; }
    static TwoByteTag trackRefs() { return 0x4403; }
    // Creation is 0x4405 and modification 0x4404, so the numbers do not follow the order of the
    // names here.
    static TwoByteTag packageCreationDate() { return 0x4405; }
    static TwoByteTag packageModifiedDate() { return 0x4404; }
    static TwoByteTag essenceContainerDataLinkedPackageUID() { return 0x2701; }
    // Sequence, SourceClip, TimecodeComponent and Track all read this tag, and their isNull()
    // rests on the value found.
    static TwoByteTag instanceUid() { return 0x3C0A; }
    static TwoByteTag networkLocator() { return 0x4001; }
    static TwoByteTag generationUid() { return 0x0102; }
    // The id is what a source clip's source track id refers to; the track number below is a
    // separate value with its own tag.
    static TwoByteTag trackId() { return 0x4801; }
    static TwoByteTag trackNumber() { return 0x4804; }
    static TwoByteTag trackName() { return 0x4802; }
    static TwoByteTag trackEditRate() { return 0x4B01; }
    static TwoByteTag trackOrigin() { return 0x4B02; }
    // Holds the UID of the sequence, not the sequence itself; it is to be matched with a
    // sequence's instanceUid().
    static TwoByteTag trackSequence() { return 0x4803; }
    static TwoByteTag dataDefinition() { return 0x0201; }
    // The length of a sequence, source clip or timecode component. A descriptor's duration has a
    // tag of its own, 0x3002.
    static TwoByteTag duration() { return 0x0202; }
    // An array of UIDs, one for each component of the sequence.
    static TwoByteTag componentsInSequence() { return 0x1001; }
    static TwoByteTag sourceClipStartPosition() { return 0x1201; }
    static TwoByteTag sourceClipSourcePackageId() { return 0x1101; }
    static TwoByteTag sourceClipSourceTrackId() { return 0x1102; }
    // The base is 0x1502 and the start 0x1501, the reverse of their order here.
    static TwoByteTag timecodeRoundedTimecodeBase() { return 0x1502; }
    static TwoByteTag timecodeStartTimecode() { return 0x1501; }
    static TwoByteTag timecodeDropFrame() { return 0x1503; }
    static TwoByteTag aafMetaDefinitionIdentification() { return 0x0005; }
    static TwoByteTag aafMetaDefinitionName() { return 0x0006; }
    static TwoByteTag aafPropertyDefinitionType() { return 0x000B; }
    static TwoByteTag importKey() { return 0x5001; }
    static TwoByteTag importValue() { return 0x5003; }
    static TwoByteTag descriptorSampledWidth() { return 0x3205; }
    static TwoByteTag descriptorSampledHeight() { return 0x3204; }
    static TwoByteTag descriptorSampledXOffset() { return 0x3206; }
    static TwoByteTag descriptorSampledYOffset() { return 0x3207; }
    static TwoByteTag descriptorDisplayWidth() { return 0x3209; }
    static TwoByteTag descriptorDisplayHeight() { return 0x3208; }
    static TwoByteTag descriptorDisplayXOffset() { return 0x320A; }
    static TwoByteTag descriptorDisplayYOffset() { return 0x320B; }
    static TwoByteTag descriptorBlackLevel() { return 0x3304; }
    static TwoByteTag descriptorWhiteLevel() { return 0x3305; }
    static TwoByteTag descriptorColorRange() { return 0x3306; }

private:
    // Kept in host byte order; whoever reads a tag from the file converts it first, as
    // Primer::fromData() does.
    unsigned short m_value = 0;
};

QDebug operator<<(QDebug debug, const TwoByteTag &tag);

} // namespace Mxf
