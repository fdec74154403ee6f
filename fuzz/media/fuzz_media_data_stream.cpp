// Reads fuzzed bytes as the data-stream form of one media or service type, chosen by the
// first byte, then uses the value: its text and debug forms, its arithmetic, and a second
// write and read. A value that was read is written in a form that reads back to the same value:
// the same bytes, or, for a descriptor's MXF data, a variant that holds the same (Qt writes a
// hash in the order it iterates, which its per-process seed decides).
#include "FuzzSupport.h"
#include "media/audio/AudioEncoding.h"
#include "media/audio/AudioInfo.h"
#include "media/audio/AudioPacking.h"
#include "media/audio/AudioSpec.h"
#include "media/clipfiles/ClipFiles.h"
#include "media/core/AspectRatio.h"
#include "media/core/FourCC.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameGeometry.h"
#include "media/core/FrameRate.h"
#include "media/core/FrameSize.h"
#include "media/core/Timecode.h"
#include "media/encodings/AncEncoding.h"
#include "media/encodings/VideoEncoding.h"
#include "media/streams/AudioDescriptor.h"
#include "media/streams/AudioStreamInfo.h"
#include "media/streams/ContainerPos.h"
#include "media/streams/DataStreamInfo.h"
#include "services/records/ServiceInfo.h"
#include "util/app/Version.h"
#include "util/core/Rational.h"
#include "util/files/DiskInfo.h"
#include "util/json/VariantBody.h"
#include "util/network/NetworkInterface.h"
#include "util/network/ServerInfo.h"
#include "util/rest/JobState.h"

#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QString>
#include <QTime>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The temporary QDebug writes into a local string, so the whole debug operator runs without
// sending anything to the message handler.
template<typename T>
void debugText(const T &value)
{
    QString text;
    QDebug(&text) << value;
}

// Reads the value; when the read went through, what it writes reads back to a value that holds
// the same (what holds() gives), and, but for a variant's order, writes alike.
template<typename T, typename Holds>
void roundTrip(const QByteArray &bytes, T &value, Holds holds)
{
    // A failed read is not an error, since most inputs are malformed. The callers go on to use
    // whatever the read left in the value, so the use functions must cope with that as well.
    if (!readStream(bytes, value))
        return;
    const QByteArray once = streamed(value);
    // The copy gives the second read an object to fill, so T must be copyable but needs no default
    // constructor.
    T again = value;
    check(readStream(once, again));
    // Comparing what holds() returns, and not the values, means T needs no equality operator.
    check(holds(again) == holds(value));
}

// For types whose stream form is fixed by their value: the bytes written after the second read
// must equal those written after the first.
template<typename T>
void roundTrip(const QByteArray &bytes, T &value)
{
    roundTrip(bytes, value, [](const T &read) { return streamed(read); });
}

// Joins the MXF data, in the form heldBytes() gives it, with the stream forms of the three
// identifiers. A descriptor field that is not added here is not compared by the round trip.
QByteArray descriptorHolds(const Media::AudioDescriptor &descriptor)
{
    return heldBytes(descriptor.mxfData()) + streamed(descriptor.masterMobId()) + streamed(descriptor.fileMobId())
        + streamed(descriptor.sourceMobId());
}

// The results are dropped: the calls are there to run the arithmetic on any rate a stream can
// hold. Timecodes and frame formats pass their own rates through here too.
void useRate(const Media::FrameRate &rate)
{
    debugText(rate);
    rate.toString();
    rate.toFpsString();
    rate.toRationalString();
    rate.toFielddRateString(true);
    rate.fps();
    rate.nearestWholeFps();
    rate.isIntegerFrameRate();
    rate.supportsDropFrame();
    rate.toSeconds(1000);
    rate.toMilliseconds(1000);
    rate.toNanotime(1000);
    // normalize() changes the rate in place, so it works on a copy of the const argument.
    Media::FrameRate normal = rate;
    normal.normalize();
}

// Runs the text forms, then moves a copy about and compares it with the original, and ends with
// rate conversions. Apart from the comparison, no result is checked.
void useTimecode(const Media::Timecode &timecode)
{
    debugText(timecode);
    timecode.isValid();
    timecode.isConsistent();
    const qint64 frames = timecode.totalFrames();
    // Steps through the enumerators as integers, so a format is tried only if its value lies
    // between these two.
    for (int format = Media::Timecode::FormatColon; format <= Media::Timecode::FormatMilliseconds; ++format)
        timecode.toString(Media::Timecode::Format(format));
    timecode.toSMPTE();
    timecode.toSMPTE_buffer();
    timecode.toTime();
    Media::Timecode moved = timecode;
    ++moved;
    --moved;
    // Moves the copy by the timecode's own frame count, so the size of the step comes from the
    // input and the calls below get two timecodes that can lie far apart.
    moved.addFrames(frames);
    moved += timecode;
    moved -= timecode;
    Media::Timecode::diff(timecode, moved);
    Media::Timecode::inclusiveDuration(timecode, moved);
    Media::Timecode::sequential(timecode, moved);
    check((timecode < moved) || !(timecode < moved));
    // One target is a whole rate, the other a fractional one (30000/1001, about 29.97).
    timecode.toFrameRate(Media::FrameRate(25, 1, false), true);
    timecode.toFrameRate(Media::FrameRate(30000, 1001, true), false);
    useRate(timecode.frameRate());
}

void useAspectRatio(const Media::AspectRatio &ratio)
{
    debugText(ratio);
    ratio.toString();
    ratio.toDisplayString();
    ratio.ratio();
    ratio.toRational();
}

// Numerator and denominator come straight from the stream, so the operators meet extreme values as
// well as ordinary ones.
void useRational(const Rational &value)
{
    debugText(value);
    value.integralPart();
    -value;
    value + value;
    value - value;
    // A multiplication whose result is dropped, not a pointer declaration: value is a variable
    // here.
    value *value;
    // Dividing by a fraction with numerator 0 is a division by zero, so it is left out.
    if (value.numerator() != 0)
        value / value;
}

void useGeometry(const Media::FrameGeometry &geometry)
{
    debugText(geometry);
    geometry.displayRect();
    geometry.displaySize();
    geometry.isDisplayCropped();
    geometry.withHalfHeight();
    geometry.withDoubleHeight();
}

// The rate inside the format gets the full set of rate calls, whether or not the format is valid.
void useFormat(const Media::FrameFormat &format)
{
    debugText(format);
    format.toString();
    format.isValid();
    useRate(format.frameRate());
}

void usePacking(const Media::AudioPacking &packing)
{
    debugText(packing);
    packing.longName();
    packing.byteOrderToString();
    packing.toFourCC();
}

// The set counts are fixed at 48000, one second at 48 kHz, so the packing, rate and channels read
// from the stream are what varies. The packing then goes through its own calls.
void useSpec(const Media::AudioSpec &spec)
{
    debugText(spec);
    spec.bytesPerSampleSet();
    spec.bytesPerStoredSampleSet();
    spec.bytesForSets(48000);
    spec.bytesForStoredSets(48000);
    spec.durationInMSecs(48000);
    spec.durationInNanotime(48000);
    spec.sampleCountInNanotime(1000000000);
    Media::AudioSpec::compatible(spec, spec);
    usePacking(spec.packing());
}

void useInfo(const Media::AudioInfo &info)
{
    debugText(info);
    info.size();
    info.sizeOneSample();
    info.channelCount();
    // The JSON form must give back an equal value, also when the stream read failed and the value
    // is only what that left.
    check(Media::AudioInfo::fromJSON(info.toJSON()) == info);
}

void useVersion(const Version &version)
{
    debugText(version);
    // Each step sets one more low bit (0, 1, 3, 7 and so on), so the parts are added one at a time
    // until the mask passes Version::All.
    for (int parts = 0; parts <= Version::All; parts = parts * 2 + 1) {
        version.toString(parts);
        version.masked(parts);
        Version::compare(version, Version(1, 2, 3, 4), parts);
    }
    version.significantFlags();
    // The ordering must not put a version both below and above the same other one.
    check(!(version < Version(1, 2) && version > Version(1, 2)));
    Version::fromString(version.toString(Version::All));
}

// Reading through the data-stream body reader, as a server's reply would come; the types
// register their stream operators themselves.
void readBody(const QByteArray &bytes)
{
    // An invalid variant ends the test. A valid one is written and read once more, but the two are
    // not compared.
    const QVariant value = Util::qvariantFromByteArray(bytes);
    if (value.isValid())
        Util::qvariantFromByteArray(Util::qvariantToByteArray(value));
}

} // namespace

// The first byte modulo 26 picks the type and the rest is its stream: 30 gives case 4, an audio
// spec, and 51 gives 25, the body reader. A new case needs a larger modulus to be reached, and
// that changes which type a saved input selects.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    switch (data[0] % 26) {
    case 0: {
        Media::VideoEncoding value;
        roundTrip(bytes, value);
        debugText(value);
        value.userName();
        break;
    }
    case 1: {
        Media::AncEncoding value;
        roundTrip(bytes, value);
        debugText(value);
        break;
    }
    case 2: {
        // Starts from unknown(), so there is a defined encoding to print if the read fails.
        Media::AudioEncoding value = Media::AudioEncoding::unknown();
        roundTrip(bytes, value);
        debugText(value);
        break;
    }
    case 3: {
        Media::AudioPacking value;
        roundTrip(bytes, value);
        usePacking(value);
        break;
    }
    case 4: {
        Media::AudioSpec value;
        roundTrip(bytes, value);
        useSpec(value);
        break;
    }
    case 5: {
        Media::AudioInfo value;
        roundTrip(bytes, value);
        useInfo(value);
        break;
    }
    case 6: {
        Media::AudioStreamInfo value;
        roundTrip(bytes, value);
        debugText(value);
        break;
    }
    case 7: {
        Media::DataStreamInfo value;
        roundTrip(bytes, value);
        debugText(value);
        break;
    }
    case 8: {
        Media::ContainerPos value;
        roundTrip(bytes, value);
        debugText(value);
        break;
    }
    case 9: {
        Media::AudioDescriptor value;
        // Passes its own comparison, because equal descriptors may be written as different bytes.
        roundTrip(bytes, value, descriptorHolds);
        debugText(value);
        break;
    }
    case 10: {
        Media::FrameFormat value;
        roundTrip(bytes, value);
        useFormat(value);
        break;
    }
    case 11: {
        Media::FrameRate value;
        roundTrip(bytes, value);
        useRate(value);
        break;
    }
    case 12: {
        Media::FrameSize value;
        roundTrip(bytes, value);
        debugText(value);
        break;
    }
    case 13: {
        Media::FrameGeometry value;
        roundTrip(bytes, value);
        useGeometry(value);
        break;
    }
    case 14: {
        Media::Timecode value;
        roundTrip(bytes, value);
        useTimecode(value);
        break;
    }
    case 15: {
        Media::AspectRatio value;
        roundTrip(bytes, value);
        useAspectRatio(value);
        break;
    }
    case 16: {
        Media::FourCC value;
        roundTrip(bytes, value);
        debugText(value);
        break;
    }
    case 17: {
        Media::ClipFiles value;
        roundTrip(bytes, value);
        debugText(value);
        // The JSON form is read into a fresh object, and the result is not compared with the
        // value.
        Media::ClipFiles fromJSON;
        fromJSON.fromJSON(value.toJSON());
        break;
    }
    case 18: {
        DiskInfo value;
        roundTrip(bytes, value);
        debugText(value);
        value.valid();
        DiskInfo fromJSON;
        fromJSON.fromJSON(value.toJSON());
        break;
    }
    case 19: {
        Rational value;
        roundTrip(bytes, value);
        useRational(value);
        break;
    }
    case 20: {
        Version value;
        roundTrip(bytes, value);
        useVersion(value);
        break;
    }
    case 21: {
        // Value-initialised, so that a failed read does not leave an indeterminate state for the
        // calls below.
        JobState value = JobState();
        roundTrip(bytes, value);
        debugText(value);
        jobStateToString(value);
        isFinishedState(value);
        JobStates states;
        // The same bytes are read again from their start, this time as a set of states.
        roundTrip(bytes, states);
        break;
    }
    case 22: {
        Util::NetworkInterface value;
        roundTrip(bytes, value);
        debugText(value);
        break;
    }
    case 23: {
        Util::ServerInfo value;
        roundTrip(bytes, value);
        debugText(value);
        value.addresses();
        Util::ServerInfo fromJSON;
        fromJSON.fromJSON(value.toJSON());
        break;
    }
    case 24: {
        ServiceInfo value;
        roundTrip(bytes, value);
        debugText(value);
        // Both detail settings, 0 and 1, are written as JSON and read into a fresh object each
        // time.
        for (int detail = 0; detail < 2; ++detail) {
            ServiceInfo fromJSON;
            fromJSON.fromJSON(value.toJSON(detail));
        }
        break;
    }
    // Only the remainder 25 comes here.
    default:
        readBody(bytes);
        break;
    }
    return 0;
}
