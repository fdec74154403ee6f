#pragma once

#include "media/mxf/File.h"
#include "media/mxf/IReader.h"
#include "media/mxf/Package.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class QIODevice;

namespace Mxf {

class AudioEssenceDescriptor;
class Partition;
class Partitions;
class VideoEssenceDescriptor;

// The first questions about an MXF file: its operational pattern, from the header partition
// pack, and its header metadata, from the partition whose metadata counts. The pointers it
// hands out live as long as its partitions: until it is destroyed or compacted.
class Reader : public IReader
{
public:
    // Reads nothing; the device is not owned and must outlive the reader.
    explicit Reader(QIODevice *device);
    ~Reader() override;
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    Package *materialPackage() const override;
    Package *essencePackage() const override;
    Package *tapePackage() const override;
    // Read once, then kept; needs no parse().
    OperationalPattern operationalPattern() override;
    bool hasVideoDescriptors() const override;
    bool hasAudioDescriptors() const override;
    bool hasDataDescriptors() const override;

    virtual QMap<QString, QVariant> importSettings() const;
    // The packages with their tracks and the flags, in an object the caller owns; this
    // reader's header metadata is freed and its queries answer as before parse().
    virtual IReader *compact();

    // Call before parse().
    void setForwardsOnly(bool forwardsOnly) { m_forwardsOnly = forwardsOnly; }
    // Finds the partitions; failures are logged and leave none.
    void parse();

    // A closed header partition, else a closed footer, else an open header; null otherwise.
    Partition *metadataPartition() const;
    // The essence package's descriptors, else the metadata partition's unpackaged ones.
    QList<VideoEssenceDescriptor *> videoDescriptors() const;
    QList<AudioEssenceDescriptor *> audioDescriptors() const;

    long long firstIndexOffset() const;
    // With exactly one body partition; 0 otherwise.
    long long firstEssenceOffset() const;
    long long firstEssenceLength() const;

private:
    OperationalPattern readOperationalPattern();

    File m_file;
    bool m_operationalPatternKnown = false;
    OperationalPattern m_operationalPattern = OperationalPattern::Unknown;
    Partitions *m_partitions = nullptr;
    bool m_forwardsOnly = false;
};

} // namespace Mxf
