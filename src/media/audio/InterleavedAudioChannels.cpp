// Operations that move whole channels between buffers of one format.

#include "LibraryLogging.h"
#include "media/audio/InterleavedAudio.h"

#include <QBitArray>
#include <QDebug>
#include <QLoggingCategory>

#include <cstring>
#include <limits>

namespace Media {

namespace {

Q_LOGGING_CATEGORY(lcInterleavedAudio, "media.interleavedAudio", QtInfoMsg)

// How many sample sets of one channel lie wholly inside a section.
qint64 setsWithin(qint64 sectionSize, qint64 stride, qint64 offset, qint64 width)
{
    if (width <= 0 || stride <= 0 || offset < 0 || offset + width > sectionSize)
        return 0;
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
    if (a.m_spec.isNull() || b.m_spec.isNull())
        return true;
    return a.m_spec.frequency() == b.m_spec.frequency() && a.m_spec.packing() == b.m_spec.packing()
        && a.m_sampleSetCount == b.m_sampleSetCount;
}

void InterleavedAudio::copySingleChannel(
    InterleavedAudio &dest, int destChannel, const InterleavedAudio &source, int sourceChannel)
{
    // The callers keep to matching widths and existing channels; whatever they pass, stay inside
    // both sections.
    const qint64 width = dest.m_spec.packing().bytesPerStoredSample();
    if (width <= 0 || width != source.m_spec.packing().bytesPerStoredSample() || destChannel < 0
        || destChannel >= dest.channelCount() || sourceChannel < 0 || sourceChannel >= source.channelCount()
        || dest.m_data.isNull() || source.m_data.isNull())
        return;
    const qint64 destStride = dest.m_spec.bytesPerStoredSampleSet();
    const qint64 sourceStride = source.m_spec.bytesPerStoredSampleSet();
    const qint64 sets = qMin(
        qMin(qint64(dest.m_sampleSetCount), setsWithin(dest.m_data.size(), destStride, destChannel * width, width)),
        setsWithin(source.m_data.size(), sourceStride, sourceChannel * width, width));
    if (sets <= 0)
        return;
    quint8 *to = dest.m_data.quint8Ptr();
    const quint8 *from = source.m_data.constQuint8Ptr();
    if (!to || !from)
        return;
    to += destChannel * width;
    from += sourceChannel * width;
    switch (width) {
    case 2:
        for (qint64 i = 0; i < sets; ++i, to += destStride, from += sourceStride)
            memcpy(to, from, 2);
        break;
    case 3:
        for (qint64 i = 0; i < sets; ++i, to += destStride, from += sourceStride)
            memcpy(to, from, 3);
        break;
    case 4:
        for (qint64 i = 0; i < sets; ++i, to += destStride, from += sourceStride)
            memcpy(to, from, 4);
        break;
    default:
        for (qint64 i = 0; i < sets; ++i, to += destStride, from += sourceStride)
            memmove(to, from, size_t(width));
        break;
    }
}

namespace {

// The next set bit from index on, or -1.
int nextSetBit(const QBitArray &bits, int index)
{
    for (; index >= 0 && index < bits.size(); ++index) {
        if (bits.testBit(index))
            return index;
    }
    return -1;
}

} // namespace

void InterleavedAudio::copyOrZeroSelectedChannels(InterleavedAudio &dest, const QBitArray &destSelection,
    const InterleavedAudio &source, const QBitArray &sourceSelection)
{
    int next = 0;
    for (int channel = 0; channel < dest.channelCount(); ++channel) {
        const int from = (channel < destSelection.size() && destSelection.testBit(channel))
            ? nextSetBit(sourceSelection, next)
            : -1;
        if (from >= 0) {
            copySingleChannel(dest, channel, source, from);
            next = from + 1;
        } else {
            dest.setChannelSilent(channel);
        }
    }
}

void InterleavedAudio::copyOrZeroSelectedChannels(const QVector<InterleavedAudio> &dests,
    const QBitArray &destSelection, const InterleavedAudio &source, const QBitArray &sourceSelection)
{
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
        if (position < common.size() && common.testBit(position))
            selection.setBit(channel);
        ++channel;
    }
    return selection;
}

bool InterleavedAudio::warnIfNotMixCompatible(const InterleavedAudio &dest, const InterleavedAudio &source)
{
    if (mixCompatible(dest, source))
        return false;
    qCWarning(lcLibrary) << "InterleavedAudio::extractChannels: incompatible dest and source";
    describe("source", source);
    describe("dest", dest);
    return true;
}

void InterleavedAudio::extractChannels(InterleavedAudio &dest, const QBitArray &destPositions,
    const InterleavedAudio &source, const QBitArray &sourcePositions)
{
    if (warnIfNotMixCompatible(dest, source))
        return;
    // The shorter array counts as clear beyond its end.
    const QBitArray common = destPositions & sourcePositions;
    copyOrZeroSelectedChannels(dest, channelSelection(destPositions, dest.channelCount(), common), source,
        channelSelection(sourcePositions, source.channelCount(), common));
}

void InterleavedAudio::extractChannels(const QVector<InterleavedAudio> &dests, const QBitArray &destPositions,
    const InterleavedAudio &source, const QBitArray &sourcePositions)
{
    if (dests.isEmpty()) {
        qCWarning(lcLibrary) << "InterleavedAudio::extractChannels: empty destination";
        return;
    }
    qCDebug(lcInterleavedAudio) << "extractChannels: destPositions" << destPositions << ", destBuffers" << dests.size();
    qCDebug(lcInterleavedAudio) << "extractChannels: srcPositions" << sourcePositions << ", destChannels"
                                << source.channelCount();
    if (warnIfNotMixCompatible(dests.first(), source))
        return;
    const QBitArray common = destPositions & sourcePositions;
    qCDebug(lcInterleavedAudio) << "extractChannels: copyPositions" << common;
    const QBitArray destSelection = channelSelection(destPositions, dests.size(), common);
    const QBitArray sourceSelection = channelSelection(sourcePositions, source.channelCount(), common);
    qCDebug(lcInterleavedAudio) << "extractChannels: copyToChans" << destSelection;
    qCDebug(lcInterleavedAudio) << "extractChannels: copyFromChans" << sourceSelection;
    copyOrZeroSelectedChannels(dests, destSelection, source, sourceSelection);
}

void InterleavedAudio::interleave(InterleavedAudio &dest, const QList<InterleavedAudio> &sources)
{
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
    int first = 0;
    for (const InterleavedAudio &source : sources) {
        for (int channel = 0; channel < source.channelCount(); ++channel)
            copySingleChannel(dest, first + channel, source, channel);
        first += source.channelCount();
    }
}

void InterleavedAudio::doubleFrequency(InterleavedAudio &dest, const InterleavedAudio &source)
{
    const qint64 doubled = qint64(source.m_spec.frequency()) * 2;
    if (doubled > std::numeric_limits<int>::max() || doubled < std::numeric_limits<int>::min()
        || dest.m_spec != source.m_spec.withFrequency(int(doubled))) {
        qCWarning(lcLibrary) << "InterleavedAudio::doubleFrequency: incompatible specs" << dest.m_spec << source.m_spec;
        return;
    }
    if (qint64(dest.m_sampleSetCount) != qint64(source.m_sampleSetCount) * 2) {
        qCWarning(lcLibrary) << "InterleavedAudio::doubleFrequency: incompatible lengths" << dest.m_sampleSetCount
                             << source.m_sampleSetCount;
        return;
    }
    // Two destination sets side by side are one set of twice the channels.
    InterleavedAudio pairs(
        source.m_spec.withChannelCount(source.channelCount() * 2), source.m_sampleSetCount, dest.m_data);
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
    if (m_data.size() < firstBytes + secondBytes) {
        qCWarning(lcLibrary) << "InterleavedAudio::copyAndJoin incompatible size";
        return false;
    }
    quint8 *to = m_data.isNull() ? nullptr : m_data.quint8Ptr();
    const quint8 *firstFrom = first.m_data.isNull() ? nullptr : first.m_data.constQuint8Ptr();
    const quint8 *secondFrom = second.m_data.isNull() ? nullptr : second.m_data.constQuint8Ptr();
    if (!to || (firstBytes > 0 && !firstFrom) || (secondBytes > 0 && !secondFrom))
        return false;
    // memmove: either part may lie in this buffer's own bytes.
    if (firstBytes > 0)
        memmove(to, firstFrom, size_t(firstBytes));
    if (secondBytes > 0)
        memmove(to + firstBytes, secondFrom, size_t(secondBytes));
    m_spec = first.m_spec;
    m_sampleSetCount = first.m_sampleSetCount + second.m_sampleSetCount;
    return true;
}

} // namespace Media
