// Walks the header metadata of a partition of fuzzed bytes over a memory device: the first
// byte chooses the wrapping, the second whether index segments are kept, the next two the
// partition's offset; the rest is the file. Every object the walk built must be reachable from
// one owner only, every position must lie in the file, and the queries must answer.
#include "FuzzSupport.h"
#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/File.h"
#include "media/mxf/Package.h"
#include "media/mxf/Partition.h"
#include "media/mxf/Sequence.h"
#include "media/mxf/SourceClip.h"
#include "media/mxf/TimecodeComponent.h"
#include "media/mxf/Track.h"
#include "media/mxf/VideoEssenceDescriptor.h"

#include <QBuffer>
#include <QSet>

#include <cstdint>

namespace {

// Each object is met once: two owners would free it twice.
void owned(QSet<const void *> &seen, const void *object)
{
    check(object != nullptr);
    check(!seen.contains(object));
    seen.insert(object);
}

void visit(QSet<const void *> &seen, const Mxf::Package *package)
{
    if (package == nullptr)
        return;
    if (seen.contains(package))
        return;
    seen.insert(package);
    for (const Mxf::Track *track : package->tracks()) {
        owned(seen, track);
        for (const Mxf::Sequence *sequence : track->sequences()) {
            owned(seen, sequence);
            for (const Mxf::SourceClip *clip : sequence->sourceClips())
                owned(seen, clip);
            if (sequence->timecodeComponent() != nullptr)
                owned(seen, sequence->timecodeComponent());
        }
        for (const Mxf::SourceClip *clip : track->unsequencedSourceClips())
            owned(seen, clip);
        track->firstSourceClip();
        track->firstTimecodeComponent();
    }
    for (const Mxf::VideoEssenceDescriptor *descriptor : package->videoDescriptors()) {
        owned(seen, descriptor);
        descriptor->toJSON();
    }
    for (const Mxf::AudioEssenceDescriptor *descriptor : package->audioDescriptors()) {
        owned(seen, descriptor);
        descriptor->toJSON();
    }
    check(package->dataDescriptorsCount() >= 0);
    package->firstSourceClip();
    package->firstTimecodeComponent();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const auto wrapping = static_cast<Mxf::WrappingType>(data[0] % 3);
    const bool buildIndex = (data[1] & 1) != 0;
    QByteArray bytes = fuzzBytes(data, size, 4);
    const long long fileSize = bytes.size();
    const long long offset = (data[2] << 8 | data[3]) % (fileSize + 1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Mxf::File file(&buffer);

    Mxf::Partition partition(&file, offset, wrapping);
    partition.buildIndexTable(buildIndex);
    const bool parsed = partition.parse();

    const long long last = partition.lastProcessedKeyPosInPartition();
    check(last == -1 || (parsed && last > offset && last + 17 <= fileSize));
    const long long segment = partition.firstIndexSegmentPosInPartition();
    check(segment == -1 || (segment > offset && segment <= last));
    if (partition.essenceStart().isPresent()) {
        check(partition.essenceStart().value() > offset && partition.essenceStart().value() <= fileSize);
        check(partition.essenceLength().isAbsent() || partition.essenceLength().value() >= 0);
    }
    check(partition.indexTableSegments().size() <= fileSize / 17);
    check(buildIndex || partition.indexTableSegments().isEmpty());
    partition.isClosed();
    partition.importSettings();

    QSet<const void *> seen;
    visit(seen, partition.materialPackage());
    visit(seen, partition.essencePackage());
    visit(seen, partition.tapePackage());
    check(partition.tapePackage() == nullptr || partition.tapePackage() != partition.essencePackage());
    for (const Mxf::VideoEssenceDescriptor *descriptor : partition.unpackagedVideoDescriptors())
        owned(seen, descriptor);
    for (const Mxf::AudioEssenceDescriptor *descriptor : partition.unpackagedAudioDescriptors())
        owned(seen, descriptor);
    check(partition.unpackagedDataDescriptorCount() >= 0);
    return 0;
}
