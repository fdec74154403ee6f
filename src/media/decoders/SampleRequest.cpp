/*
 * Cuts a request for sample sets down to what is available and to what both buffers can hold, then
 * shortens the audio objects to match.
 */
#include "media/decoders/SampleRequest.h"

#include "LibraryLogging.h"

namespace Media {

namespace {

int setsThatFit(const InterleavedAudio &audio, int bytesPerSet)
{
    // Without a known set size the audio's own count is taken as its room.
    return bytesPerSet > 0 ? audio.data().size() / bytesPerSet : audio.sampleSetCount();
}

} // namespace

int narrowSampleRequest(InterleavedAudio &out, InterleavedAudio &raw, int available, int outBytesPerSet,
    int rawBytesPerSet, const char *warning)
{
    int count = out.sampleSetCount();
    if (count > available) {
        qCWarning(lcLibrary) << warning;
        count = available;
    }
    int room = setsThatFit(out, outBytesPerSet);
    if (!raw.isNull())
        room = qMin(room, setsThatFit(raw, rawBytesPerSet));
    if (count > room) {
        qCWarning(lcLibrary) << "narrowSampleRequest: buffers hold only" << room << "of" << count << "sample sets";
        count = room;
    }
    count = qMax(count, 0);
    // With 1000 sets asked, 800 available and 2400 bytes at 4 per set, out shrinks to 600.
    if (count != out.sampleSetCount())
        out = out.left(count);
    if (!raw.isNull() && count < raw.sampleSetCount())
        raw = raw.left(count);
    return count;
}

} // namespace Media
