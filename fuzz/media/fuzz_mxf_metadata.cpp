// Builds every header metadata object from fuzzed bytes read as the value of a local set, after a
// first byte that gives how many 18-byte primer items come before the set. The objects are
// linked, compacted and printed as the walk does; their maps keep the keys they always write.
#include "FuzzSupport.h"
#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/File.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/Package.h"
#include "media/mxf/Parser.h"
#include "media/mxf/Primer.h"
#include "media/mxf/Sequence.h"
#include "media/mxf/SourceClip.h"
#include "media/mxf/TimecodeComponent.h"
#include "media/mxf/Track.h"
#include "media/mxf/VideoEssenceDescriptor.h"

#include <QBuffer>

#include <cstdint>
#include <memory>

// Splits the input into primer items and a local set, then builds one object of each metadata
// class from that same set. They are linked as package, track, sequence and clip, with the checks
// run on the linked objects. Last, compact() moves the track to a lighter package that must
// outlive the first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray bytes = fuzzBytes(data, size, 1);
    // With data[0] = 2 and 30 bytes left, 36 is cut to 30: the item count becomes 30 / 18 = 1, 12
    // stray bytes follow that item, and the set is empty.
    const int primerBytes = qMin(bytes.size(), 18 * int(data[0]));
    // The primer pack's value: item count and item length, then the items.
    QByteArray primerPack;
    // Each field is written as four bytes, highest first, so 18 becomes 00 00 00 12 in hex.
    for (const quint32 field : {quint32(primerBytes / 18), 18u})
        for (int shift = 24; shift >= 0; shift -= 8)
            primerPack.append(char((field >> shift) & 0xFF));
    primerPack.append(bytes.left(primerBytes));
    QBuffer primerBuffer(&primerPack);
    primerBuffer.open(QIODevice::ReadOnly);
    Mxf::File primerFile(&primerBuffer);
    const Mxf::Primer primer = Mxf::Primer::fromData(
        Mxf::KeyValue(primerFile.parser(), 0, Mxf::Key::primer(), Mxf::DeviceSection(0, primerPack.size())));

    QByteArray setBytes = bytes.mid(primerBytes);
    QBuffer buffer(&setBytes);
    buffer.open(QIODevice::ReadOnly);
    Mxf::File file(&buffer);
    const Mxf::LocalSet set = file.parser()->parseLocalSet(Mxf::DeviceSection(0, setBytes.size()));

    auto package = std::make_unique<Mxf::Package>(set);
    auto *track = new Mxf::Track(set);
    auto *sequence = new Mxf::Sequence(set);
    auto *clip = new Mxf::SourceClip(set);
    sequence->addSourceClip(clip);
    sequence->setTimecodeComponent(new Mxf::TimecodeComponent(set));
    // This second call meets a sequence that already has a component, which must be neither leaked
    // nor freed twice.
    sequence->setTimecodeComponent(new Mxf::TimecodeComponent(set));
    track->addSequence(sequence);
    track->addUnsequencedSourceClip(new Mxf::SourceClip(set));
    package->addTrack(track);
    check(package->firstSourceClip() == clip);
    check(package->firstTimecodeComponent() == sequence->timecodeComponent());
    // The track was given two clips, but the unsequenced one must not be counted here.
    check(track->sourceClips().size() == 1);

    auto *video = new Mxf::VideoEssenceDescriptor(primer, set);
    auto *audio = new Mxf::AudioEssenceDescriptor(primer, set);
    package->addVideoDescriptor(video);
    package->addAudioDescriptor(audio);
    const QVariantMap picture = video->toJSON().toMap();
    // A missing key would read as 0, so expecting -1 also proves that the key was written.
    check(picture.value(QStringLiteral("offsetToRLEFrameIndexes")).toInt() == -1);
    check(picture.contains(QStringLiteral("editRate")) == (video->sampleRateDenominator() > 0));
    check(picture.value(QStringLiteral("videoLineMap")).toList().size() <= setBytes.size() / 4);
    const QVariantMap sound = audio->toJSON().toMap();
    check(sound.value(QStringLiteral("audioCodingFormat")).toInt() == 1);
    check(sound.contains(QStringLiteral("editRate")) == (audio->samplingRateDenominator() > 0));

    QString text;
    QDebug(&text) << *track << *sequence << *clip << *sequence->timecodeComponent();

    const std::unique_ptr<Mxf::IPackage> lite(package->compact());
    check(package->tracks().isEmpty() && lite->tracks().size() == 1 && lite->uid() == package->uid());
    package.reset();
    // The first package is gone by now, so finding the clip here shows that the track changed
    // owner instead of being freed with it.
    check(lite->tracks().first()->firstSourceClip() == clip);
    return 0;
}
