// Reads fuzzed bytes as a MOV or MP4 file with the movie reader over a memory device, then asks
// every track what the streams and the container ask: frames by index, sample sets, sync types,
// display deltas, timing, descriptions, timecodes and captions. Counts and found samples must
// not be negative.
#include "FuzzSupport.h"
#include "media/mov/MovEncoding.h"
#include "media/mov/Reader.h"

#include <QBuffer>

#include <cstdint>

namespace {

// Caps the indices tried per track, as a small table can claim a huge number of samples.
const int Probes = 24;

void frames(const Mov::Track &track)
{
    const int count = track.editedSampleCount();
    check(count >= 0 && count <= qMax(track.rawSampleCount(), 0));
    // Starts one before the first sample and, for counts up to Probes, ends one past the last: a
    // count of 3 gives -1, 0, 1, 2, 3.
    for (int i = -1; i <= qMin(count, Probes); ++i) {
        track.timeForEditedIndex(i);
        const Maybe<int> raw = track.rawIndexForEditedIndex(i);
        // An index outside the edited samples must have no raw index. One inside may lack it too.
        check(!raw || (i >= 0 && i < count));
        const Binary::Section sample = track.findEditedSample(i);
        // A null section means no sample was found, so its start and size are not looked at.
        check(sample.isNull() || (sample.start() >= 0 && sample.size() >= 0));
        int found = 0;
        track.findEditedSamples(i, 8, found);
        check(found >= 0 && found <= 8);
    }
}

void video(Mov::VideoTrack &track)
{
    track.displayAspectRatio();
    track.getOrientation();
    track.colorTable();
    track.fps();
    track.sampleDuration();
    track.editDuration();
    for (int i = -1; i <= qMin(track.frameCount(), Probes); ++i) {
        track.frameSyncType(i);
        track.displayDelta(i);
        track.frameRate(i);
        // Takes the position to units and back, also for the out-of-range indices; the result is
        // not compared.
        track.getFramePosFromUnit(track.getFramePosInUnits(i));
    }
    Media::MovEncoding::find(Media::FourCC(track.fourcc().constData()), track.bitsPerSample(), track.frameSize(),
        track.frameRate(0), track.version(), false);
}

void audio(Mov::AudioTrack &track)
{
    // Only a compressed track may answer with a negative count, so `sets` below can be negative as
    // well.
    check(track.audioSampleSetCount() >= 0 || track.isCompressed());
    track.bytesPerSampleSet();
    track.sampleDuration();
    track.editDuration();
    const qint64 sets = track.audioSampleSetCount();
    // Probes both ends and the middle: 10 sets give -1, 0, 5, 9, 10. With 0 sets the values are
    // just -1 and 0, some repeated.
    for (qint64 set : {qint64(-1), qint64(0), sets / 2, sets - 1, sets}) {
        track.findCompressedFrame(set);
        track.audioSampleSetsForSample(set);
    }
    int found = 0;
    track.findUncompressedFrames(0, 64, found);
    check(found >= 0 && found <= 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    // The tracks used below are plain pointers obtained from the reader, so it stays alive to the
    // end, as do the buffer and bytes declared before it.
    const Mov::Reader reader(&buffer);
    reader.userDataName();
    reader.userDataTrk();
    reader.userDataCmt();
    reader.creationTime();
    for (Mov::VideoTrack *track : reader.videoTracks()) {
        frames(*track);
        video(*track);
    }
    for (Mov::AudioTrack *track : reader.audioTracks()) {
        frames(*track);
        audio(*track);
    }
    for (Mov::TimecodeTrack *track : reader.timecodeTracks()) {
        frames(*track);
        // Reads through the same device the reader was built on, so the buffer must still be open
        // here.
        track->readTimecode(&buffer, 0);
    }
    for (Mov::CaptionTrack *track : reader.captionTracks()) {
        frames(*track);
        for (int i = 0; i < qMin(track->frameCount(), Probes); ++i)
            track->findFrame(i);
    }
    return 0;
}
