/*
 * Carries the decoded fields of one partition pack as plain values: the constructor sets them,
 * there are no setters, and a copy stands on its own. Offsets are kept as they were passed in, so
 * Partitions still has to turn the footer and previous-partition offsets into device positions
 * before it reads there.
 */
#pragma once

namespace Mxf {

// The fixed fields of a partition pack's value, and the size of the whole pack item.
class PartitionPack
{
public:
    // All zeros, which Partitions reads as no footer offset, no essence and no index bytes.
    PartitionPack() = default;
    PartitionPack(unsigned short majorVersion, unsigned short minorVersion, int kagSize, long long thisPartition,
        long long previousPartition, long long footerPartition, long long headerByteCount, long long indexByteCount,
        int indexSid, long long bodyOffset, int bodySid, long long packKlvSize)
        : m_majorVersion(majorVersion)
        , m_minorVersion(minorVersion)
        , m_kagSize(kagSize)
        , m_thisPartition(thisPartition)
        , m_previousPartition(previousPartition)
        , m_footerPartition(footerPartition)
        , m_headerByteCount(headerByteCount)
        , m_indexByteCount(indexByteCount)
        , m_indexSid(indexSid)
        , m_bodyOffset(bodyOffset)
        , m_bodySid(bodySid)
        , m_packKlvSize(packKlvSize)
    {
    }

    unsigned short majorVersion() const { return m_majorVersion; }
    unsigned short minorVersion() const { return m_minorVersion; }
    int kagSize() const { return m_kagSize; }
    long long thisPartition() const { return m_thisPartition; }
    // The link that the backward walk follows, provided it leads to a position not yet visited and
    // not further on.
    long long previousPartition() const { return m_previousPartition; }
    // 0 sends Partitions::init on to its next source of a starting offset.
    long long footerPartition() const { return m_footerPartition; }
    long long headerByteCount() const { return m_headerByteCount; }
    long long indexByteCount() const { return m_indexByteCount; }
    int indexSid() const { return m_indexSid; }
    long long bodyOffset() const { return m_bodyOffset; }
    // 0 keeps the partition out of the body lists in Partitions.
    int bodySid() const { return m_bodySid; }
    // The whole item, 64-bit: a pack value may claim more than 2 GiB.
    long long packKlvSize() const { return m_packKlvSize; }

private:
    unsigned short m_majorVersion = 0;
    unsigned short m_minorVersion = 0;
    int m_kagSize = 0;
    long long m_thisPartition = 0;
    long long m_previousPartition = 0;
    long long m_footerPartition = 0;
    long long m_headerByteCount = 0;
    long long m_indexByteCount = 0;
    int m_indexSid = 0;
    long long m_bodyOffset = 0;
    int m_bodySid = 0;
    long long m_packKlvSize = 0;
};

} // namespace Mxf
