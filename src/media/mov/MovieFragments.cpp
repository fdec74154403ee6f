/*
 * Decodes big-endian fragment atoms into plain structs, leaving an optional field absent where the
 * flags do not announce it. The caller reads the track's defaults and the fragment header first,
 * because TrackRun::read needs both to fill in what a run itself leaves out. Nothing is kept
 * between calls: each function works on its arguments alone. Input too short for its announced
 * fields gives an absent value, or false with a reason.
 */
#include "media/mov/MovieFragments.h"

#include <QtEndian>

namespace Mov {
namespace Fragments {

namespace {

// "tfhd" flags.
const quint32 BaseDataOffsetPresent = 0x000001;
const quint32 SampleDescriptionIndexPresent = 0x000002;
const quint32 DefaultDurationPresent = 0x000008;
const quint32 DefaultSizePresent = 0x000010;
const quint32 DefaultFlagsPresent = 0x000020;
const quint32 DefaultBaseIsMoof = 0x020000;

// "trun" flags.
const quint32 DataOffsetPresent = 0x000001;
const quint32 FirstSampleFlagsPresent = 0x000004;
const quint32 SampleDurationPresent = 0x000100;
const quint32 SampleSizePresent = 0x000200;
const quint32 SampleFlagsPresent = 0x000400;
const quint32 CompositionOffsetPresent = 0x000800;

// The sample flags' "is not a sync sample" bit.
const quint32 NonSyncSample = 0x00010000;

// Makes no bounds check of its own: the caller must know that four bytes lie at this offset. The
// address need not be aligned.
quint32 word(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

} // namespace

Maybe<TrackExtends> TrackExtends::read(Binary::Reader reader)
{
    // Version and flags, then the track ID, the default description index and the defaults.
    const QByteArray bytes = reader.readBytes(24);
    // The fixed offsets below need the full 24 bytes. Offset 8, the default description index, is
    // passed over.
    if (bytes.size() != 24)
        return {};
    TrackExtends defaults;
    defaults.trackId = word(bytes, 4);
    defaults.duration = word(bytes, 12);
    defaults.size = word(bytes, 16);
    defaults.flags = word(bytes, 20);
    return defaults;
}

Maybe<TrackFragmentHeader> TrackFragmentHeader::read(Binary::Reader reader)
{
    const Maybe<quint32> flags = reader.readUint32();
    // Read only if the flags were, so the single test of the track ID covers both.
    const Maybe<quint32> trackId = flags ? reader.readUint32() : Maybe<quint32>();
    if (!trackId)
        return {};
    TrackFragmentHeader header;
    header.trackId = trackId.value();
    header.baseIsMoof = flags.value() & DefaultBaseIsMoof;
    if (flags.value() & BaseDataOffsetPresent) {
        header.baseDataOffset = reader.readUint64();
        if (!header.baseDataOffset)
            return {};
    }
    // The index is read only to move past it. The fields carry no tags, so leaving it unread would
    // shift the ones after it.
    if ((flags.value() & SampleDescriptionIndexPresent) && !reader.readUint32())
        return {};
    // False only when a field is announced but missing. The calls below are joined with || so that
    // they run in stored order and stop at the first failure.
    const auto optional = [&](quint32 flag, Maybe<quint32> &into) {
        if (!(flags.value() & flag))
            return true;
        into = reader.readUint32();
        return bool(into);
    };
    if (!optional(DefaultDurationPresent, header.duration) || !optional(DefaultSizePresent, header.size)
        || !optional(DefaultFlagsPresent, header.flags))
        return {};
    return header;
}

Maybe<quint64> readDecodeTime(Binary::Reader reader)
{
    const Maybe<quint32> versionAndFlags = reader.readUint32();
    if (!versionAndFlags)
        return {};
    // The top byte is the version: 0x01000000 gives 1 and so a 64-bit time.
    switch (versionAndFlags.value() >> 24) {
    case 0: {
        const Maybe<quint32> time = reader.readUint32();
        return time ? Maybe<quint64>(time.value()) : Maybe<quint64>();
    }
    case 1:
        return reader.readUint64();
    default:
        return {};
    }
}

bool TrackRun::read(const QByteArray &contents, const TrackFragmentHeader &header, const Maybe<TrackExtends> &defaults,
    qint64 maxSamples, TrackRun &run, QString &why)
{
    run = TrackRun();
    if (contents.size() < 8) {
        why = QStringLiteral("too short for its count");
        return false;
    }
    // The version byte is masked off: 0x01000301 leaves the flags 0x000301.
    const quint32 flags = word(contents, 0) & 0xffffff;
    const quint32 count = word(contents, 4);
    qint64 at = 8;
    if (flags & DataOffsetPresent) {
        if (contents.size() < at + 4) {
            why = QStringLiteral("too short for its data offset");
            return false;
        }
        run.dataOffset = word(contents, at);
        at += 4;
    }
    Maybe<quint32> firstFlags;
    if (flags & FirstSampleFlagsPresent) {
        if (contents.size() < at + 4) {
            why = QStringLiteral("too short for its first sample's flags");
            return false;
        }
        firstFlags = word(contents, at);
        at += 4;
    }
    int fields = 0;
    for (quint32 flag : {SampleDurationPresent, SampleSizePresent, SampleFlagsPresent, CompositionOffsetPresent})
        fields += (flags & flag) ? 1 : 0;
    // Each per-sample field takes four bytes. With flags 0x000301 and 60 bytes of contents, the
    // records start at 12 and take 8 bytes each, so at most 6 samples fit. This check is what lets
    // sampleAt() read without testing the size again.
    const qint64 recordSize = 4 * fields;
    if (recordSize > 0 && qint64(count) > (contents.size() - at) / recordSize) {
        why = QString("of %1 samples does not fit in its %2 bytes").arg(count).arg(contents.size());
        return false;
    }

    // Each field from the run, else the fragment's default, else the track's.
    Maybe<quint32> size = header.size;
    Maybe<quint32> duration = header.duration;
    Maybe<quint32> sampleFlags = header.flags;
    if (defaults) {
        if (!size)
            size = defaults.value().size;
        // A default duration of 0 is what writers put when they give durations elsewhere.
        if (!duration && defaults.value().duration != 0)
            duration = defaults.value().duration;
        if (!sampleFlags)
            sampleFlags = defaults.value().flags;
    }
    // The first sample's flags alone do not count as known, since they say nothing about the
    // samples after it.
    run.run.flagsKnown = (flags & SampleFlagsPresent) || sampleFlags;
    run.run.compositionKnown = flags & CompositionOffsetPresent;
    // Without per-sample fields nothing in the atom bounds the count: the samples after the
    // first are held as one, alike.
    if (qint64(count) > maxSamples) {
        why = QString("of %1 samples: more than the file can hold").arg(count);
        return false;
    }
    // Moves the shared offset on as it reads, so with per-sample fields it must be called exactly
    // once per sample, in order. Flags stored with the sample override both the first sample's
    // flags and the defaults.
    const auto sampleAt = [&](quint32 i) {
        FragmentSample sample;
        Maybe<quint32> thisFlags = (i == 0 && firstFlags) ? firstFlags : sampleFlags;
        sample.duration = duration;
        sample.size = size.valueOr(0);
        if (flags & SampleDurationPresent) {
            sample.duration = word(contents, at);
            at += 4;
        }
        if (flags & SampleSizePresent) {
            sample.size = word(contents, at);
            at += 4;
        }
        if (flags & SampleFlagsPresent) {
            thisFlags = word(contents, at);
            at += 4;
        }
        if (flags & CompositionOffsetPresent) {
            // Taken as signed whatever the atom's version: 0xFFFFFFFF gives -1.
            sample.compositionOffset = qint32(word(contents, at));
            at += 4;
        }
        // Unknown flags count as 0, which makes the sample a sync sample. 0x01010000 has the bit
        // set and is not one; 0x02000000 is.
        sample.sync = !(thisFlags.valueOr(0) & NonSyncSample);
        return sample;
    };
    if (recordSize == 0) {
        if (count > 0)
            run.run.samples.push_back(sampleAt(0));
        if (count > 1) {
            run.run.samples.push_back(sampleAt(1));
            // A run of 1000 samples is held as two entries, the second counting 999. The first
            // stays apart because its flags may differ.
            run.run.samples.back().count = count - 1;
        }
    } else {
        // The count has passed both limits by now, so this reservation is bounded by the atom's
        // size and by maxSamples.
        run.run.samples.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            run.run.samples.push_back(sampleAt(i));
    }
    for (const FragmentSample &sample : run.run.samples)
        run.bytes += qint64(sample.size) * sample.count;
    return true;
}

} // namespace Fragments
} // namespace Mov
