// Operations that move whole channels between buffers of one format.

#include "LibraryLogging.h"
#include "media/audio/InterleavedAudio.h"

#include <QBitArray>
#include <QDebug>
#include <QLoggingCategory>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>

#include <emmintrin.h>

namespace Media {

namespace {

// The QtInfoMsg threshold keeps the qCDebug lines of this category off by default; a disabled
// qCDebug does not evaluate what is streamed into it, so the bit arrays are formatted only when a
// logging rule turns the category on.
Q_LOGGING_CATEGORY(lcInterleavedAudio, "media.interleavedAudio", QtInfoMsg)

// How many sample sets of one channel lie wholly inside a section.
qint64 setsWithin(qint64 sectionSize, qint64 stride, qint64 offset, qint64 width)
{
    // A channel that does not fit even once yields zero. This test also keeps the numerator below
    // from going negative, where division would round toward zero and the + 1 would report a set
    // that is not there.
    if (width <= 0 || stride <= 0 || offset < 0 || offset + width > sectionSize)
        return 0;
    // The last set needs only its own width, not a whole stride. With 20 bytes, stride 8, offset 2
    // and width 2 this gives (20 - 2 - 2) / 8 + 1 = 3: the pieces start at 2, 10 and 18, and the
    // last one ends exactly at 20.
    return (sectionSize - offset - width) / stride + 1;
}

void describe(const char *what, const InterleavedAudio &audio)
{
    qCWarning(lcLibrary) << "InterleavedAudio::extractChannels:" << what << audio.spec() << ","
                         << audio.sampleSetCount() << "samples";
}

} // namespace

bool InterleavedAudio::mixCompatible(const InterleavedAudio &a, const InterleavedAudio &b)
{
    // A null specification passes whatever the other side holds, even with differing counts. A
    // true result therefore does not promise equal sample widths or lengths, and copyChannels
    // checks both again.
    if (a.m_spec.isNull() || b.m_spec.isNull())
        return true;
    // Whole packings are compared, not just widths, because the copies here move bytes unchanged:
    // le16 and be16 are equally wide but must not mix.
    return a.m_spec.frequency() == b.m_spec.frequency() && a.m_spec.packing() == b.m_spec.packing()
        && a.m_sampleSetCount == b.m_sampleSetCount;
}

namespace {

// Moves Piece-byte pieces: two of them, overlapping where width is no multiple of Piece, cover
// any width from Piece to twice Piece. Both are read before either is written, so a set moves
// as memmove would move it.
//
// Picking a few channels out of many touches every cache line of the source for a few bytes of
// each set: the lines some sets ahead are asked for early, so that their loads overlap. (A
// prefetch never faults, so it may name bytes past the section.)
template<int Piece>
void copyPieces(quint8 *to, const quint8 *from, qint64 width, qint64 sets, qint64 toStride, qint64 fromStride)
{
    // The distance is added as an integer, since pointer arithmetic that leaves the section would
    // be undefined even if the address is never read. For a source set of 16 bytes the hint lies
    // 128 bytes ahead.
    const quintptr ahead = quintptr(8 * fromStride);
    const auto prefetch
        = [ahead](const quint8 *at) { __builtin_prefetch(reinterpret_cast<const void *>(quintptr(at) + ahead)); };
    // With Piece a compile-time constant, this memmove can become a plain load and store instead
    // of a library call for each set.
    if (width == Piece) {
        for (qint64 i = 0; i < sets; ++i, to += toStride, from += fromStride) {
            prefetch(from);
            memmove(to, from, Piece);
        }
        return;
    }
    // Where the second piece starts. For width 6 and Piece 4 it is 2: the head covers bytes 0 to
    // 3, the tail 2 to 5, and bytes 2 and 3 are written twice with the same values. At width 32
    // and Piece 16 the two just meet.
    const qint64 last = width - Piece;
    for (qint64 i = 0; i < sets; ++i, to += toStride, from += fromStride) {
        prefetch(from);
        // Both locals must be filled before the first write: when source and destination overlap
        // inside a set, storing the head could change bytes that the tail has yet to read.
        quint8 head[Piece];
        quint8 tail[Piece];
        memcpy(head, from, Piece);
        memcpy(tail, from + last, Piece);
        memcpy(to, head, Piece);
        memcpy(to + last, tail, Piece);
    }
}

// width bytes of every set: fixed-size moves for the widths of a few channels, so that a
// run of channels costs about what one channel does.
void copyWidth(quint8 *to, const quint8 *from, qint64 width, qint64 sets, qint64 toStride, qint64 fromStride)
{
    // Each branch needs width to be at least Piece, or last would be negative, and at most twice
    // Piece, or the middle bytes would be skipped. A single 24-bit sample comes through here as
    // two overlapping 2-byte pieces. Single bytes and widths above 32 take the plain loop at the
    // end.
    if (width >= 2 && width < 4) {
        copyPieces<2>(to, from, width, sets, toStride, fromStride);
    } else if (width >= 4 && width < 8) {
        copyPieces<4>(to, from, width, sets, toStride, fromStride);
    } else if (width >= 8 && width < 16) {
        copyPieces<8>(to, from, width, sets, toStride, fromStride);
    } else if (width >= 16 && width <= 32) {
        copyPieces<16>(to, from, width, sets, toStride, fromStride);
    } else {
        for (qint64 i = 0; i < sets; ++i, to += toStride, from += fromStride)
            memmove(to, from, size_t(width));
    }
}

} // namespace

void InterleavedAudio::copySingleChannel(
    InterleavedAudio &dest, int destChannel, const InterleavedAudio &source, int sourceChannel)
{
    copyChannels(dest, destChannel, source, sourceChannel, 1);
}

void InterleavedAudio::copyChannels(
    InterleavedAudio &dest, int destChannel, const InterleavedAudio &source, int sourceChannel, int channels)
{
    // The callers keep to matching widths and existing channels; whatever they pass, stay inside
    // both sections.
    const qint64 width = dest.m_spec.packing().bytesPerStoredSample();
    // The range test subtracts channels from the channel count rather than adding it to the index,
    // so a huge index cannot overflow int; channels is already known to be positive by then.
    if (width <= 0 || width != source.m_spec.packing().bytesPerStoredSample() || channels <= 0 || destChannel < 0
        || destChannel > dest.channelCount() - channels || sourceChannel < 0
        || sourceChannel > source.channelCount() - channels || dest.m_data.isNull() || source.m_data.isNull())
        return;
    // The strides are kept apart because the two buffers may have different channel counts; only
    // the width of one sample has to agree.
    const qint64 destStride = dest.m_spec.bytesPerStoredSampleSet();
    const qint64 sourceStride = source.m_spec.bytesPerStoredSampleSet();
    // The sets in which one channel, or a run of them, lies wholly inside both sections.
    const auto setsFor = [&](qint64 first, qint64 count) {
        // The smallest of three limits: the destination's count, the sets its section can hold and
        // the sets the source's section can hold. The outer qMax turns a negative count into zero.
        return qMax<qint64>(0,
            qMin(qMin(qint64(dest.m_sampleSetCount),
                     setsWithin(dest.m_data.size(), destStride, (destChannel + first) * width, count * width)),
                setsWithin(source.m_data.size(), sourceStride, (sourceChannel + first) * width, count * width)));
    };
    const qint64 runSets = setsFor(0, channels);
    // The run may fit in no set while its first channel still fits in one: a 16-bit stereo section
    // of 2 bytes holds channel 0 of set 0 only. Channel 0 has the lowest offset, so if it has no
    // set, the later channels have none either.
    if (runSets <= 0 && setsFor(0, 1) <= 0)
        return;
    quint8 *to = dest.m_data.quint8Ptr();
    const quint8 *from = source.m_data.constQuint8Ptr();
    if (!to || !from)
        return;
    to += destChannel * width;
    from += sourceChannel * width;
    copyWidth(to, from, channels * width, runSets, destStride, sourceStride);
    // Where a section ends inside a set, the channels before the cut still get that set.
    for (int c = 0; c < channels - 1; ++c) {
        // A 10-byte section of 16-bit stereo holds 2 whole sets, but channel 0 fits 3 times, at
        // bytes 0, 4 and 8; the third is copied here. The loop leaves out the last channel because
        // it ends where the run ends and so has exactly runSets sets.
        const qint64 sets = setsFor(c, 1);
        if (sets > runSets)
            copyWidth(to + runSets * destStride + c * width, from + runSets * sourceStride + c * width, width,
                sets - runSets, destStride, sourceStride);
    }
}

namespace {

// The next set bit from index on, or -1.
int nextSetBit(const QBitArray &bits, int index)
{
    // An index at or past the end gives -1 as well, so a caller may simply continue from one past
    // the last bit it used.
    for (; index >= 0 && index < bits.size(); ++index) {
        if (bits.testBit(index))
            return index;
    }
    return -1;
}

int nextSetFlag(const InterleavedAudio::ChannelFlags &flags, int index)
{
    // Same contract as nextSetBit; copyOrZeroFlagged takes -1 to mean that no source channel is
    // left.
    for (; index >= 0 && index < flags.size(); ++index) {
        if (flags.at(index))
            return index;
    }
    return -1;
}

InterleavedAudio::ChannelFlags flagsOf(const QBitArray &bits)
{
    // Up to 64 flags fit in the array's inline storage; a longer selection still works but
    // allocates. The elements start uninitialised, so the loop has to write every one.
    InterleavedAudio::ChannelFlags flags(bits.size());
    for (int i = 0; i < bits.size(); ++i)
        flags[i] = bits.testBit(i);
    return flags;
}

// Channel k is selected when the k-th set position of positions is set in other too, the
// shorter array counting as clear beyond its end: channelSelection without the allocations.
InterleavedAudio::ChannelFlags positionFlags(const QBitArray &positions, int channelCount, const QBitArray &other)
{
    InterleavedAudio::ChannelFlags flags(qMax(channelCount, 0));
    // QVarLengthArray leaves bool elements uninitialised, and the loop below may stop early when
    // positions has fewer set bits than there are channels. Without the fill those last flags
    // would be random.
    std::fill(flags.begin(), flags.end(), false);
    int channel = 0;
    for (int position = 0; position < positions.size() && channel < flags.size(); ++position) {
        // The channel advances for each set position, shared or not, because the buffer holds a
        // channel for it either way. With positions 0, 1 and 3 and other holding 1 and 3, the
        // flags become false, true, true.
        if (positions.testBit(position))
            flags[channel++] = position < other.size() && other.testBit(position);
    }
    return flags;
}

} // namespace

void InterleavedAudio::copyOrZeroSelectedChannels(InterleavedAudio &dest, const QBitArray &destSelection,
    const InterleavedAudio &source, const QBitArray &sourceSelection)
{
    // Channels are paired by order, not by index: the first selected destination channel receives
    // the first selected source channel, and so on.
    copyOrZeroFlagged(dest, flagsOf(destSelection), source, flagsOf(sourceSelection));
}

void InterleavedAudio::copyOrZeroFlagged(InterleavedAudio &dest, const ChannelFlags &destFlags,
    const InterleavedAudio &source, const ChannelFlags &sourceFlags)
{
    // Destination channels beyond the end of the flags count as not selected and are silenced, so
    // a short selection leaves no old samples behind.
    const auto selected = [&](int channel) { return channel < destFlags.size() && destFlags.at(channel); };
    int next = 0;
    for (int channel = 0; channel < dest.channelCount();) {
        const int from = selected(channel) ? nextSetFlag(sourceFlags, next) : -1;
        // next stays where it is here: an unselected destination channel uses up no source
        // channel. Once the sources run out, the remaining selected channels fall silent too.
        if (from < 0) {
            dest.setChannelSilent(channel);
            ++channel;
            continue;
        }
        // Neighbours that come from neighbours move together, set by set.
        int run = 1;
        while (channel + run < dest.channelCount() && selected(channel + run) && from + run < sourceFlags.size()
            && sourceFlags.at(from + run))
            ++run;
        copyChannels(dest, channel, source, from, run);
        // With destination flags 1, 1, 0, 1 and source flags 0, 1, 1, 1, channels 0 and 1 come
        // from 1 and 2 as one run, channel 2 is silenced, and the search resumes at 3 for channel
        // 3.
        next = from + run;
        channel += run;
    }
}

void InterleavedAudio::copyOrZeroSelectedChannels(const QVector<InterleavedAudio> &dests,
    const QBitArray &destSelection, const InterleavedAudio &source, const QBitArray &sourceSelection)
{
    // The pairing rule of copyOrZeroFlagged, but each destination is a buffer of its own, so the
    // samples go to its channel 0 and there are no runs to gather.
    int next = 0;
    for (int i = 0; i < dests.size(); ++i) {
        InterleavedAudio dest = dests.at(i); // a view: writes reach the shared bytes
        const int from
            = (i < destSelection.size() && destSelection.testBit(i)) ? nextSetBit(sourceSelection, next) : -1;
        if (from >= 0) {
            copySingleChannel(dest, 0, source, from);
            next = from + 1;
        } else {
            dest.setSilent();
        }
    }
}

QBitArray InterleavedAudio::channelSelection(const QBitArray &positions, int channelCount, const QBitArray &common)
{
    QBitArray selection(qMax(channelCount, 0));
    int channel = 0;
    for (int position = 0; position < positions.size() && channel < selection.size(); ++position) {
        if (!positions.testBit(position))
            continue;
        // The length test matters because testBit must not be asked for an index past the end of
        // the array.
        if (position < common.size() && common.testBit(position))
            selection.setBit(channel);
        // Counted even when the position is not shared: the channel exists in the buffer and must
        // be stepped over, or all later bits would shift down by one.
        ++channel;
    }
    return selection;
}

// Returns true when the caller has to stop, the reverse of mixCompatible; by then both formats
// have been logged.
bool InterleavedAudio::warnIfNotMixCompatible(const InterleavedAudio &dest, const InterleavedAudio &source)
{
    if (mixCompatible(dest, source))
        return false;
    qCWarning(lcLibrary) << "InterleavedAudio::extractChannels: incompatible dest and source";
    describe("source", source);
    describe("dest", dest);
    return true;
}

// Both flag sets mark the same shared positions in ascending order, so pairing by order joins
// equal positions as long as the channel counts cover them. With destination positions 0, 1, 2 and
// source positions 1, 2, destination channel 0 is silenced and channels 1 and 2 take source
// channels 0 and 1 in one run.
void InterleavedAudio::extractChannels(InterleavedAudio &dest, const QBitArray &destPositions,
    const InterleavedAudio &source, const QBitArray &sourcePositions)
{
    if (warnIfNotMixCompatible(dest, source))
        return;
    // Playback extracts every block: the selections stay on the stack.
    copyOrZeroFlagged(dest, positionFlags(destPositions, dest.channelCount(), sourcePositions), source,
        positionFlags(sourcePositions, source.channelCount(), destPositions));
}

void InterleavedAudio::extractChannels(const QVector<InterleavedAudio> &dests, const QBitArray &destPositions,
    const InterleavedAudio &source, const QBitArray &sourcePositions)
{
    // Must come first: the format check below reads dests.first(), which needs a non-empty vector.
    if (dests.isEmpty()) {
        qCWarning(lcLibrary) << "InterleavedAudio::extractChannels: empty destination";
        return;
    }
    qCDebug(lcInterleavedAudio) << "extractChannels: destPositions" << destPositions << ", destBuffers" << dests.size();
    qCDebug(lcInterleavedAudio) << "extractChannels: srcPositions" << sourcePositions << ", destChannels"
                                << source.channelCount();
    // Only the first destination's format is compared; for the others copySingleChannel still
    // checks the sample width and the section bounds.
    if (warnIfNotMixCompatible(dests.first(), source))
        return;
    // The result is as long as the longer operand, with the bits missing from the shorter one
    // counted as clear.
    const QBitArray common = destPositions & sourcePositions;
    qCDebug(lcInterleavedAudio) << "extractChannels: copyPositions" << common;
    // Each destination buffer counts as one channel, so the number of buffers stands in for the
    // channel count.
    const QBitArray destSelection = channelSelection(destPositions, dests.size(), common);
    const QBitArray sourceSelection = channelSelection(sourcePositions, source.channelCount(), common);
    qCDebug(lcInterleavedAudio) << "extractChannels: copyToChans" << destSelection;
    qCDebug(lcInterleavedAudio) << "extractChannels: copyFromChans" << sourceSelection;
    copyOrZeroSelectedChannels(dests, destSelection, source, sourceSelection);
}

void InterleavedAudio::interleave(InterleavedAudio &dest, const QList<InterleavedAudio> &sources)
{
    // Every source is checked and counted before the first byte is written, so a refused call
    // leaves the destination as it was.
    qint64 total = 0;
    for (const InterleavedAudio &source : sources) {
        if (!mixCompatible(source, dest)) {
            qCWarning(lcLibrary) << "InterleavedAudio::interleave: incompatible dest and source";
            return;
        }
        total += source.channelCount();
    }
    if (total != dest.channelCount()) {
        qCWarning(lcLibrary) << "InterleavedAudio::interleave: dest channels" << dest.channelCount()
                             << "don't match total of source channels" << total;
        return;
    }
    // Playback lays mono 16-bit streams side by side for every block: one pass over the sets,
    // each source's bytes reached once rather than once a sample.
    const qint64 width = dest.m_spec.packing().bytesPerStoredSample();
    // The lengths are settled here once so that the loops below can run without bounds checks. The
    // source counts need testing although mixCompatible compares them, because a null
    // specification skips that comparison. The limit of 64 matches the inline capacity of the
    // pointer array.
    const bool monoWords = width == 2 && sources.size() <= 64
        && std::all_of(sources.cbegin(), sources.cend(), [&](const InterleavedAudio &source) {
               return source.channelCount() == 1 && source.m_spec.packing().bytesPerStoredSample() == 2
                   && source.m_sampleSetCount >= dest.m_sampleSetCount
                   && qint64(source.m_data.size()) >= 2 * qint64(dest.m_sampleSetCount);
           });
    if (monoWords && qint64(dest.m_data.size()) >= 2 * qint64(sources.size()) * dest.m_sampleSetCount) {
        QVarLengthArray<const quint8 *, 64> from;
        for (const InterleavedAudio &source : sources)
            from.append(source.m_data.constQuint8Ptr());
        quint8 *to = dest.m_data.quint8Ptr();
        if (!to || std::find(from.cbegin(), from.cend(), nullptr) != from.cend())
            return;
        const int channels = sources.size();
        qint64 set = 0;
        // The samples move as opaque 16-bit words, so the byte order of the packing makes no
        // difference to this path.
        if (channels == 8) {
            // Eight sets at a time: an 8 × 8 transposition of words in registers.
            for (; set + 8 <= dest.m_sampleSetCount; set += 8, to += 128) {
                // Register c receives eight consecutive samples of source c; the steps below turn
                // these eight columns into eight sample sets. The loads are unaligned because a
                // section may start at any address.
                __m128i r[8];
                for (int c = 0; c < 8; ++c)
                    r[c] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from[c] + 2 * set));
                // Pairs neighbouring channels: a0 holds sets 0 to 3 of channels 0 and 1
                // alternating, a1 holds sets 4 to 7.
                const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
                const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
                const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
                const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
                // Joins the pairs into fours: b0 holds sets 0 and 1 of channels 0 to 3, b1 sets 2
                // and 3, b2 sets 4 and 5, b3 sets 6 and 7. b4 to b7 do the same for channels 4 to
                // 7.
                const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
                const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
                const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
                const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
                // Each row joins the two halves of one set: the low halves of b0 and b4 give set
                // 0, the high halves set 1. The row order must follow the set order, as the rows
                // are stored one after another.
                const __m128i rows[8] = {_mm_unpacklo_epi64(b0, b4), _mm_unpackhi_epi64(b0, b4),
                    _mm_unpacklo_epi64(b1, b5), _mm_unpackhi_epi64(b1, b5), _mm_unpacklo_epi64(b2, b6),
                    _mm_unpackhi_epi64(b2, b6), _mm_unpacklo_epi64(b3, b7), _mm_unpackhi_epi64(b3, b7)};
                for (int k = 0; k < 8; ++k)
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16 * k), rows[k]);
            }
        }
        // Finishes what the blocks leave over and does all the work for other channel counts. With
        // 8 channels and 20 sets, two blocks cover 16 and this loop copies the last 4; set and to
        // already point there.
        for (; set < dest.m_sampleSetCount; ++set, to += 2 * channels) {
            for (int c = 0; c < channels; ++c)
                memcpy(to + 2 * c, from[c] + 2 * set, 2);
        }
        return;
    }
    // The general path handles any width and any channel count per source. Each source becomes one
    // run, and the total checked above keeps first plus its channels within the destination.
    int first = 0;
    for (const InterleavedAudio &source : sources) {
        copyChannels(dest, first, source, 0, source.channelCount());
        first += source.channelCount();
    }
}

void InterleavedAudio::doubleFrequency(InterleavedAudio &dest, const InterleavedAudio &source)
{
    // Doubled in 64 bits, since a rate above 1,073,741,823 would overflow int. The range test has
    // to precede the cast to int in the same condition.
    const qint64 doubled = qint64(source.m_spec.frequency()) * 2;
    if (doubled > std::numeric_limits<int>::max() || doubled < std::numeric_limits<int>::min()
        || dest.m_spec != source.m_spec.withFrequency(int(doubled))) {
        qCWarning(lcLibrary) << "InterleavedAudio::doubleFrequency: incompatible specs" << dest.m_spec << source.m_spec;
        return;
    }
    // The destination must already be sized by the caller: 480 source sets need a count of exactly
    // 960.
    if (qint64(dest.m_sampleSetCount) != qint64(source.m_sampleSetCount) * 2) {
        qCWarning(lcLibrary) << "InterleavedAudio::doubleFrequency: incompatible lengths" << dest.m_sampleSetCount
                             << source.m_sampleSetCount;
        return;
    }
    // Two destination sets side by side are one set of twice the channels.
    InterleavedAudio pairs(
        source.m_spec.withChannelCount(source.channelCount() * 2), source.m_sampleSetCount, dest.m_data);
    // A stereo set L R becomes L R L R, which the destination reads as two equal sets. The view
    // keeps the source's frequency and count, without which interleave would refuse it as
    // incompatible; its writes land in the destination's bytes, whose own specification and count
    // already fit.
    interleave(pairs, QList<InterleavedAudio>() << source << source);
}

bool InterleavedAudio::copyAndJoin(const InterleavedAudio &first, const InterleavedAudio &second)
{
    if (isNull() || first.isNull() || second.isNull())
        return false;
    if (first.m_spec != second.m_spec) {
        qCWarning(lcLibrary) << "InterleavedAudio::copyAndJoin incompatible spec";
        return false;
    }
    const qint64 firstBytes = first.m_data.size();
    const qint64 secondBytes = second.m_data.size();
    // Lengths are those of the sections, not of the counted sets: the second part starts where the
    // first section ends. The sets run on without a gap only if the first section holds exactly
    // its counted sets.
    if (m_data.size() < firstBytes + secondBytes) {
        qCWarning(lcLibrary) << "InterleavedAudio::copyAndJoin incompatible size";
        return false;
    }
    quint8 *to = m_data.isNull() ? nullptr : m_data.quint8Ptr();
    const quint8 *firstFrom = first.m_data.isNull() ? nullptr : first.m_data.constQuint8Ptr();
    const quint8 *secondFrom = second.m_data.isNull() ? nullptr : second.m_data.constQuint8Ptr();
    // A missing source pointer matters only when that part has bytes to copy; an empty section may
    // have none.
    if (!to || (firstBytes > 0 && !firstFrom) || (secondBytes > 0 && !secondFrom))
        return false;
    // memmove: either part may lie in this buffer's own bytes.
    if (firstBytes > 0)
        memmove(to, firstFrom, size_t(firstBytes));
    if (secondBytes > 0)
        memmove(to + firstBytes, secondFrom, size_t(secondBytes));
    // Set only after both moves, so each early return leaves the format and count unchanged. The
    // section keeps its length and may be longer than the joined sets need.
    m_spec = first.m_spec;
    m_sampleSetCount = first.m_sampleSetCount + second.m_sampleSetCount;
    return true;
}

} // namespace Media
