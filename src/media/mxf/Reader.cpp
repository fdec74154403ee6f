/*
 * Answers what an MXF file holds, in two stages. The operational pattern comes from the first
 * key-value item and is cached; parse() picks the wrapping from it and builds the partitions. The
 * metadata queries then go through metadataPartition() anew on each call, and give null, empty or
 * false while there are no partitions. compact() copies the main answers into a ReaderLite and
 * drops the partitions, so it ends the use of pointers handed out earlier.
 */
#include "media/mxf/Reader.h"

#include "LibraryLogging.h"
#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/Package.h"
#include "media/mxf/Partition.h"
#include "media/mxf/Partitions.h"
#include "media/mxf/VideoEssenceDescriptor.h"

namespace Mxf {

namespace {

// What a compacted reader keeps: the packages with their tracks, the pattern and the flags.
class ReaderLite : public IReader
{
public:
    ReaderLite() = default;
    ~ReaderLite() override
    {
        delete m_materialPackage;
        delete m_essencePackage;
        delete m_tapePackage;
    }
    // Copying is barred because two copies would both delete the same three packages.
    ReaderLite(const ReaderLite &) = delete;
    ReaderLite &operator=(const ReaderLite &) = delete;

    IPackage *materialPackage() const override { return m_materialPackage; }
    IPackage *essencePackage() const override { return m_essencePackage; }
    IPackage *tapePackage() const override { return m_tapePackage; }
    OperationalPattern operationalPattern() override { return m_operationalPattern; }
    bool hasVideoDescriptors() const override { return m_hasVideoDescriptors; }
    bool hasAudioDescriptors() const override { return m_hasAudioDescriptors; }
    bool hasDataDescriptors() const override { return m_hasDataDescriptors; }

    // Filled in by Reader::compact(); null stands for a package the file did not yield. Owned from
    // then on.
    IPackage *m_materialPackage = nullptr;
    IPackage *m_essencePackage = nullptr;
    IPackage *m_tapePackage = nullptr;
    OperationalPattern m_operationalPattern = OperationalPattern::Unknown;
    bool m_hasVideoDescriptors = false;
    bool m_hasAudioDescriptors = false;
    bool m_hasDataDescriptors = false;
};

// The label's item and package complexity bytes (13 and 14, counted from 1) name the pattern.
OperationalPattern patternOfLabel(const QByteArray &label)
{
    // Counted from 0 here, so at(12) is byte 13. The label must hold at least 14 bytes, as at()
    // does no bounds handling of its own; the caller rules out null labels first.
    const auto itemComplexity = static_cast<unsigned char>(label.at(12));
    const auto packageComplexity = static_cast<unsigned char>(label.at(13));
    // The package byte plays no part for this pattern, while the others need both bytes to match:
    // 0x01 with 0x02 gives Op1b, but 0x01 with 0x03 falls through to Unknown, and parse() then
    // gives up.
    if (itemComplexity == 0x10)
        return OperationalPattern::OpAtom;
    if (itemComplexity == 0x01 && packageComplexity == 0x01)
        return OperationalPattern::Op1a;
    if (itemComplexity == 0x01 && packageComplexity == 0x02)
        return OperationalPattern::Op1b;
    if (itemComplexity == 0x40 && packageComplexity == 0x01)
        return OperationalPattern::OpSonyCustom;
    return OperationalPattern::Unknown;
}

} // namespace

Reader::Reader(QIODevice *device)
    : m_file(device)
{
}

Reader::~Reader()
{
    // The partitions hold a pointer to m_file. Members are destroyed after this body, so the file
    // still exists while they go.
    delete m_partitions;
}

OperationalPattern Reader::operationalPattern()
{
    // A separate flag, because Unknown is also a valid result: a failed read is remembered too and
    // is not tried again.
    if (!m_operationalPatternKnown) {
        m_operationalPattern = readOperationalPattern();
        m_operationalPatternKnown = true;
    }
    return m_operationalPattern;
}

OperationalPattern Reader::readOperationalPattern()
{
    const KeyValue first = m_file.firstKeyValue();
    // A stream that does not open with a header partition pack has no pattern here; no search is
    // made further in.
    if (first.isNull() || !first.key().isHeader())
        return OperationalPattern::Unknown;
    // The pattern label follows the pack's eight fixed-size fields (64 bytes).
    const Key label = Key::fromSixteenByteArray(first.valueData().mid(64, 16));
    // Guards the byte access in patternOfLabel(). A value cut short is no hazard earlier, since
    // mid() just returns fewer bytes or none.
    if (label.isNull())
        return OperationalPattern::Unknown;
    return patternOfLabel(label.toByteArray());
}

void Reader::parse()
{
    // Reads from the device if nobody has asked for the pattern yet. The result is cached, so a
    // reader that returns below for Unknown has no partitions from an earlier call either.
    const OperationalPattern pattern = operationalPattern();
    WrappingType wrapping = WrappingType::ClipWrapped;
    switch (pattern) {
    case OperationalPattern::Unknown:
        qCWarning(lcLibrary) << "Mxf::Reader: unhandled operational pattern";
        return;
    case OperationalPattern::Op1a:
        wrapping = WrappingType::FrameWrapped;
        break;
    case OperationalPattern::OpSonyCustom:
        wrapping = WrappingType::SonyCustomWrapped;
        break;
    case OperationalPattern::OpAtom:
    case OperationalPattern::Op1b:
        wrapping = WrappingType::ClipWrapped;
        break;
    }

    // A second parse() starts afresh, and the packages and descriptors handed out after the first
    // one die here.
    delete m_partitions;
    m_partitions = new Partitions(&m_file, wrapping);
    // Both settings are made before init(), which does the actual reading.
    m_partitions->buildIndexTable(false);
    m_partitions->forwardsOnly(m_forwardsOnly);
    if (!m_partitions->init()) {
        qCWarning(lcLibrary) << "Mxf::Reader: failed to parse";
        // A half-built set is not kept: with the pointer null, the queries answer as if parse()
        // had not run.
        delete m_partitions;
        m_partitions = nullptr;
        return;
    }
    // Only a warning: the partitions stay, so the offset queries can still answer without
    // metadata.
    if (!metadataPartition())
        qCWarning(lcLibrary) << "Mxf::Reader: no metadata partition";
}

Partition *Reader::metadataPartition() const
{
    if (!m_partitions)
        return nullptr;
    Partition *header = m_partitions->header();
    Partition *footer = m_partitions->footer();
    // An open partition's metadata may still be incomplete, so closed ones win. An open header
    // with a closed footer gives the footer; an open header with an open footer gives the header;
    // an open footer alone gives null.
    if (header && header->isClosed())
        return header;
    if (footer && footer->isClosed())
        return footer;
    return header;
}

Package *Reader::materialPackage() const
{
    const Partition *partition = metadataPartition();
    return partition ? partition->materialPackage() : nullptr;
}

Package *Reader::essencePackage() const
{
    const Partition *partition = metadataPartition();
    return partition ? partition->essencePackage() : nullptr;
}

Package *Reader::tapePackage() const
{
    const Partition *partition = metadataPartition();
    return partition ? partition->tapePackage() : nullptr;
}

QMap<QString, QVariant> Reader::importSettings() const
{
    const Partition *partition = metadataPartition();
    return partition ? partition->importSettings() : QMap<QString, QVariant>();
}

QList<VideoEssenceDescriptor *> Reader::videoDescriptors() const
{
    const Package *package = essencePackage();
    // An essence package without video descriptors counts the same as no package. The two sources
    // are not merged: unpackaged descriptors are left out as soon as the package has one.
    if (package && !package->videoDescriptors().isEmpty())
        return package->videoDescriptors();
    const Partition *partition = metadataPartition();
    return partition ? partition->unpackagedVideoDescriptors() : QList<VideoEssenceDescriptor *>();
}

QList<AudioEssenceDescriptor *> Reader::audioDescriptors() const
{
    const Package *package = essencePackage();
    if (package && !package->audioDescriptors().isEmpty())
        return package->audioDescriptors();
    const Partition *partition = metadataPartition();
    return partition ? partition->unpackagedAudioDescriptors() : QList<AudioEssenceDescriptor *>();
}

bool Reader::hasVideoDescriptors() const
{
    // Descriptors outside any package do not count here, though videoDescriptors() finds them.
    const Package *package = essencePackage();
    return package && !package->videoDescriptors().isEmpty();
}

bool Reader::hasAudioDescriptors() const
{
    // Unlike the video flag, this one also counts descriptors outside any package.
    return !audioDescriptors().isEmpty();
}

bool Reader::hasDataDescriptors() const
{
    const Package *package = essencePackage();
    if (package && package->dataDescriptorsCount() > 0)
        return true;
    const Partition *partition = metadataPartition();
    return partition && partition->unpackagedDataDescriptorCount() > 0;
}

long long Reader::firstIndexOffset() const
{
    return m_partitions ? m_partitions->indexOffset(0) : 0;
}

long long Reader::firstEssenceOffset() const
{
    if (!m_partitions)
        return 0;
    // Zero body partitions are refused as well as two or more. The warning tells this 0 from the
    // silent one given when nothing is parsed.
    if (m_partitions->bodyPartitionCount() != 1) {
        qCWarning(lcLibrary) << "Mxf::Reader::firstEssenceOffset needs one partition";
        return 0;
    }
    return m_partitions->bodyPartitionEssenceStart(0);
}

long long Reader::firstEssenceLength() const
{
    if (!m_partitions)
        return 0;
    if (m_partitions->bodyPartitionCount() != 1) {
        qCWarning(lcLibrary) << "Mxf::Reader::firstEssenceLength needs one partition";
        return 0;
    }
    // The length is asked of the partitions as a whole; the count check above ties it to the
    // single body partition.
    return m_partitions->essenceLength();
}

IReader *Reader::compact()
{
    auto *lite = new ReaderLite;
    // The flags first: compacting a package moves its tracks away.
    lite->m_operationalPattern = operationalPattern();
    lite->m_hasVideoDescriptors = hasVideoDescriptors();
    lite->m_hasAudioDescriptors = hasAudioDescriptors();
    lite->m_hasDataDescriptors = hasDataDescriptors();
    // A missing package leaves the null pointer that ReaderLite starts with.
    if (Package *package = materialPackage())
        lite->m_materialPackage = package->compact();
    if (Package *package = essencePackage())
        lite->m_essencePackage = package->compact();
    if (Package *package = tapePackage())
        lite->m_tapePackage = package->compact();
    // This must come last: the three calls above reach their packages through m_partitions and
    // would get null without it.
    delete m_partitions;
    m_partitions = nullptr;
    return lite;
}

} // namespace Mxf
