/*
 * Reads what a video track's sample description says of its pictures, then answers questions about
 * its frames. The fixed fields come first, then the palette, then the extension atoms, which can
 * replace the version and fill in the codec configuration, field order and pixel aspect that the
 * getters return. The frame queries change nothing: they consult the sample table, the sync and
 * display queries after turning the frame index into a raw sample index. Tracks with varying
 * sample durations take separate paths in the timing methods.
 */
#include "media/mov/VideoTrack.h"

#include "media/mov/ColorTable.h"
#include "media/mov/Parser.h"

#include "LibraryLogging.h"

#include <QDebug>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace Mov {

namespace {

const AtomType AvcC("avcC");
const AtomType HvcC("hvcC");
const AtomType Esds("esds");
const AtomType Ares("ARES");
const AtomType Pasp("pasp");
const AtomType Fiel("fiel");

// The fields between the version and the width (revision, vendor, temporal and spatial
// quality), and between the height and the depth (resolutions, data size, frame count and the
// compressor's name).
const int BeforeWidth = 2 + 4 + 4 + 4;
const int BeforeDepth = 4 + 4 + 4 + 2 + 32;
// The track header's matrix as kept: 9 words, byte order reversed.
const int MatrixSize = 36;
// 1 and -1 in the 16.16 fixed point of the matrix's rotation words.
const qint32 FixedOne = 0x00010000;
const qint32 FixedMinusOne = -0x00010000;

// The matrix word of the file at the offset of a kept (reversed) matrix.
qint32 keptWord(const QByteArray &matrix, int offset)
{
    // Reversing all 36 bytes also reverses each word, so a big-endian word of the file reads as
    // little-endian here. The word at file offset n is at 32 - n: the first at 32, the second at
    // 28.
    return qFromLittleEndian<qint32>(matrix.constData() + offset);
}

// Depths whose descriptions may store a palette: 1, 2, 4 and 8 bits, grey or colour.
bool storesPalette(int depth)
{
    // The mask drops the 32 that marks grey: 34 becomes 2 and 40 becomes 8, while 24 stays 24 and
    // has no palette.
    const int bits = depth & 31;
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

} // namespace

VideoTrack::VideoTrack(Binary::Reader) { }

VideoTrack::~VideoTrack() = default;

bool VideoTrack::readStsdTypeSpecificPart(Binary::Reader reader)
{
    const Maybe<qint16> version = reader.readInt16();
    if (!version)
        return false;
    // The cast makes negative versions large, so -1 is warned about as well. The warning does not
    // stop the reading, and the signed value is what is stored.
    if (quint16(version.value()) >= 2)
        qCWarning(lcLibrary) << "Mov::VideoTrack: version not 0 or 1 but" << version.value();
    m_version = version.value();

    // A field after a skip that runs out cannot be read: the skip does not move.
    const Maybe<qint16> width = reader.skipBytes(BeforeWidth) ? reader.readInt16() : Maybe<qint16>();
    // Each read is tried only if the one before succeeded, so testing the last value covers the
    // whole chain.
    const Maybe<qint16> height = width ? reader.readInt16() : Maybe<qint16>();
    if (!height)
        return false;
    // Fields are stored as they are read: a description that ends before the depth returns false
    // but leaves the new version, width and height set.
    m_width = width.value();
    m_height = height.value();
    const Maybe<qint16> depth = reader.skipBytes(BeforeDepth) ? reader.readInt16() : Maybe<qint16>();
    if (!depth)
        return false;
    m_bitsPerSample = depth.value();

    // Unlike the fields before it, a missing colour table id is no failure. It leads to the
    // default table for the depth, as does an id other than 0 or a depth without a palette.
    const Maybe<qint16> colorTableId = reader.readInt16();
    if (colorTableId && colorTableId.value() == 0 && storesPalette(m_bitsPerSample))
        m_colorTable = ColorTable::readFromStsd(reader);
    else
        m_colorTable = ColorTable::defaultColorTable(m_bitsPerSample);
    // Comes after the version is stored, because an "ARES" atom compares its id with that version
    // and then replaces it.
    readExtensionAtoms(reader.remainderReader());
    return true;
}

void VideoTrack::readExtensionAtoms(Binary::Reader reader)
{
    // "ACLR" (Avid's colour range) and all other types have no effect.
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        const AtomType type = atom.type();
        Binary::Reader contents = parser.contentsReader(atom);
        // Both types share one member, which does not tell which of them filled it.
        if (type == AvcC || type == HvcC)
            m_decoderSpecificConfig = contents.readBytes(contents.size());
        else if (type == Esds)
            readEsDescriptor(contents);
        else if (type == Ares)
            readAres(contents);
        else if (type == Pasp)
            readPasp(contents);
        else if (type == Fiel)
            readFiel(contents);
    }
}

void VideoTrack::readAres(Binary::Reader reader)
{
    reader.skipBytes(8);
    const Maybe<quint32> id = reader.readUint32();
    if (!id)
        return;
    // Versions 0 and 1 are ordinary and are replaced silently. From 2 on the version is compared
    // as a resolution id: 1235 against an atom's 1237 gives the warning, and the atom's id still
    // wins.
    if (m_version >= 2 && quint32(m_version) != id.value())
        qCWarning(lcLibrary) << "mismatch between resolution id specified on 'stsd' and 'ARES' atoms\n  stsd"
                             << m_version << "\n  ARES:" << id.value();
    m_version = int(id.value());
    m_hasResolutionId = true;
}

void VideoTrack::readPasp(Binary::Reader reader)
{
    const Maybe<qint32> horizontal = reader.readInt32();
    const Maybe<qint32> vertical = horizontal ? reader.readInt32() : Maybe<qint32>();
    if (!vertical)
        return;
    // A spacing of 0 (or less) makes no ratio.
    if (horizontal.value() <= 0 || vertical.value() <= 0) {
        // Nothing is stored, so unless an earlier atom gave a usable ratio, displayAspectRatio()
        // goes on using the picture size alone.
        qCWarning(lcLibrary) << "Mov::VideoTrack: pixel aspect ratio ignored" << horizontal.value() << vertical.value();
        return;
    }
    m_pixelAspectRatio = Rational(horizontal.value(), vertical.value(), true);
    m_pixelAspectPresent = true;
}

void VideoTrack::readFiel(Binary::Reader reader)
{
    using Media::FrameFormat;
    const Maybe<qint8> count = reader.readInt8();
    const Maybe<qint8> ordering = count ? reader.readInt8() : Maybe<qint8>();
    if (!ordering)
        return;
    // These defaults are the answer for a count of 1, whose ordering byte is ignored, and for a
    // count of 2 with order 0.
    FrameFormat::Dominance temporal = FrameFormat::DominanceProgressive;
    FrameFormat::PhysicalDominance physical = FrameFormat::PhysicalDominanceTopFieldFirst;
    if (count.value() == 2) {
        switch (ordering.value()) {
        case 0:
            break;
        case 1:
        case 9:
            temporal = FrameFormat::DominanceTopFieldFirst;
            break;
        case 6:
            temporal = FrameFormat::DominanceBottomFieldFirst;
            physical = FrameFormat::PhysicalDominanceBottomFieldFirst;
            break;
        // Differs from 6 in that only the temporal order is bottom first; the physical one stays
        // top first.
        case 14:
            temporal = FrameFormat::DominanceBottomFieldFirst;
            break;
        default:
            qCWarning(lcLibrary) << "Mov::VideoTrack: order not 0, 1, 6, 9 or 14 but" << ordering.value();
            return;
        }
    } else if (count.value() != 1) {
        qCWarning(lcLibrary) << "Mov::VideoTrack: dominance not 1 or 2 but" << count.value();
        return;
    }
    // Both are set together and only once the values are known to be valid, so an atom with an
    // unknown count or order leaves the earlier state untouched.
    m_temporalDominance = temporal;
    m_physicalDominance = physical;
}

double VideoTrack::sampleDuration()
{
    // With varying durations the result is the average: a total time of 3000 over 4 samples gives
    // 750. Without samples it is 0, which avoids a division by zero.
    if (!isVFR())
        return Track::sampleDuration();
    const int count = rawSampleCount();
    return count > 0 ? double(sampleTable()->totalTime()) / count : 0;
}

double VideoTrack::editDuration()
{
    // The raw sample count times the average gives back the total time of the samples, so edits do
    // not enter into it.
    if (isVFR())
        return rawSampleCount() * sampleDuration();
    return Track::editDuration();
}

int VideoTrack::frameSize() const
{
    return sampleTable() ? sampleTable()->sampleSize() : 0;
}

bool VideoTrack::haveSyncInfo() const
{
    return sampleTable() && sampleTable()->haveSyncTable();
}

int VideoTrack::frameSyncType(int index) const
{
    // Without a sync table every frame counts as a sync frame. The warning is for callers that did
    // not ask haveSyncInfo() first.
    if (!haveSyncInfo()) {
        qCWarning(lcLibrary) << "Mov::VideoTrack::frameSyncType: no sync info available";
        return 2;
    }
    // An index that maps to no sample is neither kind of sync frame.
    const Maybe<int> raw = rawIndexForEditedIndex(index);
    if (!raw)
        return 0;
    // Asked first, so that a sample listed in both tables is a full sync frame;
    // syncFrameAtOrBefore() keeps the same precedence.
    if (sampleTable()->isSyncSample(raw.value()))
        return 2;
    return sampleTable()->isPartialSyncSample(raw.value()) ? 1 : 0;
}

namespace {

// Samples are numbered from 1 in the tables.
Maybe<int> toIndex(const Maybe<int> &number)
{
    return number ? Maybe<int>(number.value() - 1) : Maybe<int>();
}

} // namespace

// A frame's sample is the first frame's plus the frame: the frames of a constant-duration track
// follow its samples one by one from where the edit starts, those of a varying one are its
// samples.
Maybe<int> VideoTrack::syncFrameAtOrBefore(int index, int type) const
{
    const int count = frameCount();
    // A negative index has no frame before it, while one past the end is brought back to the last
    // frame below.
    if (!haveSyncInfo() || count <= 0 || index < 0)
        return {};
    const Maybe<int> firstRaw = rawIndexForEditedIndex(0);
    if (!firstRaw)
        return {};
    const SampleTable *table = sampleTable();
    const SyncSampleTable *sync = table->syncTable();
    const PartialSyncSampleTable *partial = table->partialSyncTable();
    // If frame 0 is raw sample 5, index 3 is raw sample 8, number 9 in the tables. A sync entry
    // numbered 7 is then raw sample 6, and so frame 1.
    const qint64 last = firstRaw.value() + qint64(qMin(index, count - 1));
    Maybe<int> raw;
    if (type == 2) {
        raw = toIndex(sync->lastAtOrBefore(int(last + 1)));
    } else if (type == 1 && partial) {
        // An index equals the number of the sample before it, so passing the index back steps past
        // a rejected entry. With partial entries 4 and 7 and sync entry 7, a search from 9 finds
        // 7, rejects it, searches from 6 and settles on 4.
        raw = toIndex(partial->lastAtOrBefore(int(last + 1)));
        // A sample in both tables is a sync sample.
        while (raw && sync->contains(raw.value() + 1))
            raw = toIndex(partial->lastAtOrBefore(raw.value()));
    }
    // An entry before the first frame's sample lies outside the edit. The value is also absent for
    // a type other than 1 or 2, and for type 1 without a partial table.
    if (!raw || raw.value() < firstRaw.value())
        return {};
    return raw.value() - firstRaw.value();
}

Maybe<int> VideoTrack::anySyncFrameAtOrAfter(int index) const
{
    const int count = frameCount();
    // The mirror of the search backwards: an index past the end has no frame after it, while a
    // negative one starts from frame 0.
    if (!haveSyncInfo() || count <= 0 || index >= count)
        return {};
    const Maybe<int> firstRaw = rawIndexForEditedIndex(0);
    if (!firstRaw)
        return {};
    const SampleTable *table = sampleTable();
    // The 1 added turns the index into a sample number, as the tables count.
    const qint64 from = firstRaw.value() + qint64(qMax(index, 0)) + 1;
    Maybe<int> number = table->syncTable()->firstAtOrAfter(int(from));
    if (table->partialSyncTable()) {
        const Maybe<int> partial = table->partialSyncTable()->firstAtOrAfter(int(from));
        // The nearer of the two entries wins, whichever table it comes from.
        if (partial && (!number || partial.value() < number.value()))
            number = partial;
    }
    // The tables may go on past the edit. With frame 0 at raw sample 5 and 10 frames, number 12 is
    // frame 6, but number 17 would be frame 11 and is refused.
    if (!number || number.value() - 1 - qint64(firstRaw.value()) >= count)
        return {};
    return number.value() - 1 - firstRaw.value();
}

bool VideoTrack::haveDisplayDeltas() const
{
    return sampleTable() && sampleTable()->haveComposTimeToSampleTable();
}

qint64 VideoTrack::displayDelta(int index) const
{
    if (!haveDisplayDeltas()) {
        qCWarning(lcLibrary) << "Mov::VideoTrack::displayDelta: not available";
        return 0;
    }
    const Maybe<int> raw = rawIndexForEditedIndex(index);
    // A frame duration below one unit gives no whole frames to count in.
    const qint64 duration = qint64(frameDuration());
    if (!raw || duration <= 0)
        return 0;
    // The earliest composition time is taken off before counting in frames: an offset of 3003 with
    // an earliest time of 1001 and a duration of 1001 gives 2. A remainder below one frame is
    // dropped.
    return (qint64(sampleTable()->composTimeToSample(raw.value())) - sampleTable()->earliestCompositionTime())
        / duration;
}

Media::FrameRate VideoTrack::frameRate(int index) const
{
    const int duration = sampleTable() ? sampleTable()->sampleDurationByIndex(index) : 0;
    return Media::FrameRate(timescale(), duration, false);
}

double VideoTrack::fps() const
{
    const qint64 total = sampleTable() ? sampleTable()->totalTime() : 0;
    if (total <= 0 || timescale() <= 0)
        return 0;
    // An average over all raw samples: 300 samples in 300300 units at a time scale of 30000 last
    // 10.01 seconds, about 29.97 frames per second.
    return rawSampleCount() / (double(total) / timescale());
}

qint64 VideoTrack::getFramePosInUnits(int index) const
{
    if (!sampleTable())
        return 0;
    if (isVFR())
        return sampleTable()->sampleStartTimeByIndex(index);
    // The first sample's duration stands for all of them. The product is made in 64 bits, since
    // frame 100000 at 30000 units is already beyond an int.
    return qint64(index) * sampleTable()->sampleDurationByIndex(0);
}

int VideoTrack::getFramePosFromUnit(qint64 time) const
{
    if (!sampleTable())
        return -1;
    if (isVFR())
        return sampleTable()->sampleIndexForTimeQuietly(time).valueOr(-1);
    const int duration = sampleTable()->sampleDurationByIndex(0);
    if (duration <= 0)
        return -1;
    // The inverse of getFramePosInUnits(): at 1001 units per frame, time 2500 falls in frame 2. A
    // quotient that does not fit an int gives -1.
    const qint64 frame = time / duration;
    return frame >= std::numeric_limits<int>::min() && frame <= std::numeric_limits<int>::max() ? int(frame) : -1;
}

Maybe<Media::AspectRatio> VideoTrack::displayAspectRatio() const
{
    using Media::AspectRatio;
    if (!m_pixelAspectPresent)
        return AspectRatio::preferredDisplayAspectRatioFromSize(m_width, m_height);
    const int n = m_pixelAspectRatio.numerator();
    const int d = m_pixelAspectRatio.denominator();
    // These pixel ratios give the nominal picture ratio whatever the size. Computed from the full
    // width, 720 x 480 at 10:11 would give 15:11 instead of 4:3.
    if ((n == 10 && d == 11) || (n == 59 && d == 54))
        return AspectRatio(4, 3, AspectRatio::Display);
    if ((n == 4 && d == 3) || (n == 40 && d == 33) || (n == 118 && d == 81) || (n == 113 && d == 118))
        return AspectRatio(16, 9, AspectRatio::Display);
    // A picture without a size has no ratio of its own.
    if (m_width <= 0 || m_height <= 0)
        return AspectRatio::preferredDisplayAspectRatioFromSize(m_width, m_height);
    // Width times horizontal spacing against height times vertical spacing: 1280 x 1080 at 3:2
    // gives 3840 to 2160, which is 16:9. The products can exceed an int, hence 64 bits.
    const Rational ratio = Rational::make64(qint64(m_width) * n, qint64(m_height) * d);
    return AspectRatio(ratio.numerator(), ratio.denominator(), AspectRatio::Display);
}

Maybe<Media::FrameFormat::Orientation> VideoTrack::getOrientation() const
{
    using Media::FrameFormat;
    const QByteArray kept = matrix();
    // keptWord() does not check its offset, so the size must be known before any word is read.
    if (kept.size() != MatrixSize) {
        qCWarning(lcLibrary) << "getOrientation: invalid matrix data size:" << kept.size();
        return {};
    }
    // The first, second, fourth and fifth words of the file hold the rotation. The others are not
    // looked at, so a shifted picture still has an orientation.
    const qint32 a = keptWord(kept, 32);
    const qint32 b = keptWord(kept, 28);
    const qint32 c = keptWord(kept, 20);
    const qint32 d = keptWord(kept, 16);
    if (a == FixedOne && b == 0 && c == 0 && d == FixedOne)
        return FrameFormat::NotRotated;
    if (a == 0 && b == FixedOne && c == FixedMinusOne && d == 0)
        return FrameFormat::Rotated90;
    if (a == FixedMinusOne && b == 0 && c == 0 && d == FixedMinusOne)
        return FrameFormat::Rotated180;
    if (a == 0 && b == FixedMinusOne && c == FixedOne && d == 0)
        return FrameFormat::Rotated270;
    // The comparisons are exact: a scaled, mirrored or slanted matrix, such as a = -1 with d = 1,
    // has no orientation here.
    return {};
}

} // namespace Mov
