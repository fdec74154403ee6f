#pragma once

#include "media/mxf/IndexTableSegment.h"
#include "media/mxf/Key.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/PartitionPack.h"
#include "media/mxf/Primer.h"
#include "media/mxf/UMID.h"
#include "media/mxf/WrappingType.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace Mxf {

class AudioEssenceDescriptor;
class File;
class Package;
class Sequence;
class SourceClip;
class TimecodeComponent;
class Track;
class VideoEssenceDescriptor;

// One partition of an MXF file: its pack, and the header metadata that follows it turned into
// packages, tracks, sequences, components and descriptors. Writers lay sets out parent first,
// so a set joins the parent met last; one that finds no parent waits and is linked through the
// instance UIDs once the walk has ended. The partition owns every object it built until it
// hands it to a parent.
class Partition
{
public:
    // Reads nothing; the file is not owned and must outlive the partition.
    Partition(File *file, long long offset, WrappingType wrapping);
    virtual ~Partition();

    void buildIndexTable(bool build) { m_buildIndex = build; }
    // Reads the pack at the offset and walks what follows it; false when no partition pack
    // stands there. Called once.
    bool parse();

    PartitionPack pack() const { return m_pack; }
    bool isHeader() const { return m_partitionKey.isHeader(); }
    bool isFooter() const { return m_partitionKey.isFooter(); }
    bool isClosed() const;

    Package *materialPackage() const { return m_materialPackage; }
    // The source package that the essence container data links, or null.
    Package *essencePackage() const;
    // The one source package besides the essence package, or null.
    Package *tapePackage() const;
    QMap<QString, QVariant> importSettings() const { return m_importSettings; }
    Maybe<long long> essenceStart() const { return m_essenceStart; }
    Maybe<long long> essenceLength() const { return m_essenceLength; }
    const QList<IndexTableSegment> &indexTableSegments() const;
    QList<VideoEssenceDescriptor *> unpackagedVideoDescriptors() const { return m_unpackagedVideoDescriptors; }
    QList<AudioEssenceDescriptor *> unpackagedAudioDescriptors() const { return m_unpackagedAudioDescriptors; }
    int unpackagedDataDescriptorCount() const { return m_unpackagedDataDescriptorCount; }
    long long lastProcessedKeyPosInPartition() const { return m_lastProcessedKeyPos; }
    long long firstIndexSegmentPosInPartition() const { return m_indexSegmentPos; }

private:
    Partition(const Partition &) = delete;
    Partition &operator=(const Partition &) = delete;

    void walk();
    void associateAnyOutOfOrderComponents();
    void associatePackageWithComponents(Package *package);
    // Hands the sequence the waiting source clips and timecode components that it names.
    void takeComponentsNamedBy(Sequence *sequence, bool replaceTimecode);
    Track *currentTrack() const;
    Sequence *currentSequence() const;

    void parseEssenceDictionary(KeyValue item);
    void parseVideoEssenceDescriptor(KeyValue item);
    void parseAudioEssenceDescriptor(KeyValue item);
    void parseDataEssenceDescriptor(KeyValue item);
    void parseMaterialPackage(KeyValue item);
    void parseSourcePackage(KeyValue item);
    void parseEssenceDescription(KeyValue item);
    void parseTrack(KeyValue item);
    void parseSequence(KeyValue item);
    void parseSourceClip(KeyValue item);
    void parseTimecodeComponent(KeyValue item);
    void parseEssenceContainerData(KeyValue item);
    void parseImportSetting(KeyValue item);
    void parsePrimer(KeyValue item);

    File *m_file;
    long long m_partitionOffset;
    WrappingType m_wrapping;
    Key m_partitionKey;
    PartitionPack m_pack;
    UMID m_linkedPackageUmid;
    Package *m_currentPackage = nullptr;
    Package *m_materialPackage = nullptr;
    QList<Package *> m_sourcePackages;
    QMap<QString, QVariant> m_importSettings;
    Maybe<long long> m_essenceStart;
    Maybe<long long> m_essenceLength;
    QList<IndexTableSegment> m_indexTableSegments;
    QList<VideoEssenceDescriptor *> m_unpackagedVideoDescriptors;
    QList<AudioEssenceDescriptor *> m_unpackagedAudioDescriptors;
    int m_unpackagedDataDescriptorCount = 0;
    bool m_buildIndex = true;
    QList<Sequence *> m_outOfOrderSequences;
    QList<SourceClip *> m_outOfOrderSourceClips;
    QList<TimecodeComponent *> m_outOfOrderTimecodeComponents;
    long long m_lastProcessedKeyPos = -1;
    long long m_indexSegmentPos = -1;
    Primer m_primer;
    // The sequence met last waits for its track: the components that follow it belong to it,
    // not to the current track's sequence, so they wait too.
    bool m_lastSequenceWaits = false;
};

} // namespace Mxf
