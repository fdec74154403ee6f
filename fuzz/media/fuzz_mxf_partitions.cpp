// Finds the partitions of a file of fuzzed bytes over a memory device: the first byte chooses
// the wrapping, the second whether index segments are kept and whether the walk goes forwards
// only; the rest is the file. The walk must end, keep every partition once and answer its
// queries within the file.
#include "FuzzSupport.h"
#include "media/mxf/File.h"
#include "media/mxf/Partition.h"
#include "media/mxf/Partitions.h"

#include <QBuffer>
#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const auto wrapping = static_cast<Mxf::WrappingType>(data[0] % 3);
    const bool buildIndex = (data[1] & 1) != 0;
    const bool forwards = (data[1] & 2) != 0;
    QByteArray bytes = fuzzBytes(data, size, 2);
    const long long fileSize = bytes.size();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Mxf::File file(&buffer);

    Mxf::Partitions partitions(&file, wrapping);
    partitions.buildIndexTable(buildIndex);
    partitions.forwardsOnly(forwards);
    const bool found = partitions.init();

    check(found || partitions.partitions().isEmpty());
    check(partitions.partitions().size() <= fileSize / 17);
    QSet<const Mxf::Partition *> seen;
    for (const Mxf::Partition *partition : partitions.partitions()) {
        check(partition != nullptr && !seen.contains(partition));
        seen.insert(partition);
    }
    check(partitions.header() == nullptr || partitions.header() == partitions.partitions().first());
    check(partitions.footer() == nullptr || partitions.footer() == partitions.partitions().last());

    const int bodies = partitions.bodyPartitionCount();
    check(bodies >= 0 && bodies <= partitions.partitions().size());
    for (int i = 0; i < bodies; ++i) {
        const long long start = partitions.bodyPartitionEssenceStart(i);
        check(start > 0 && start <= fileSize);
        partitions.bodyPartitionOffset(i);
    }
    check(partitions.essenceLength() >= 0);
    check(buildIndex || partitions.segments().isEmpty());
    check(partitions.segments().size() <= fileSize / 17);
    partitions.segmentsDurationSum();
    for (int n = 0; n <= partitions.partitions().size(); ++n) {
        const long long offset = partitions.indexOffset(n);
        check(offset >= -1 && (offset <= 0 || offset < fileSize));
    }
    partitions.applyExtraEssenceOffset(512);
    return 0;
}
