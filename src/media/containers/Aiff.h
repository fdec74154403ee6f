#pragma once

#include "util/binary/Reader.h"

#include <QByteArray>

#include <memory>

class QIODevice;

namespace Aiff {

enum class CompressionType { Unknown = 0, None = 1, Sowt = 2, Fl32 = 3, Fl64 = 4, ALaw = 5, MuLaw = 6 };

// The common chunk ("COMM"): how the samples are stored.
class Common
{
public:
    explicit Common(Binary::Reader reader);

    CompressionType compressionType() const { return m_compressionType; }
    int bitDepth() const { return m_bitDepth; }
    int frequency() const { return m_frequency; }
    int channelCount() const { return m_channelCount; }
    long long sampleSetCount() const { return m_sampleSetCount; }

    CompressionType compressionTypeFromId(const QByteArray &id) const;
    // The IEEE 754 80-bit extended value of 10 big-endian bytes.
    double eightyBitFloatToDouble(const QByteArray &bytes) const;

private:
    int m_bitDepth = -1;
    int m_frequency = -1;
    int m_channelCount = 0;
    long long m_sampleSetCount = 0;
    CompressionType m_compressionType = CompressionType::Unknown;
};

// The sound data chunk ("SSND"): where the samples start and how much room they have.
class SoundData
{
public:
    explicit SoundData(Binary::Reader reader);

    long long sampleDataStart() const { return m_sampleDataStart; }
    long long sampleDataMaxByteCount() const { return m_sampleDataRoom; }

private:
    long long m_sampleDataStart = 0;
    long long m_sampleDataRoom = 0;
};

// An AIFF or AIFF-C file. The accessors are valid after a successful read().
class File
{
public:
    // The device is not owned.
    explicit File(QIODevice *device);
    virtual ~File();

    bool read();
    bool readChunks();
    // The bytes the common chunk promises.
    long long sampleDataByteCount() const;

    CompressionType compressionType() const { return m_common->compressionType(); }
    int bitDepth() const { return m_common->bitDepth(); }
    int frequency() const { return m_common->frequency(); }
    int channelCount() const { return m_common->channelCount(); }
    long long sampleSetCount() const { return m_sampleSetCount; }
    long long sampleDataStart() const { return m_soundData->sampleDataStart(); }

private:
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    Binary::Reader m_reader;
    std::unique_ptr<Common> m_common;
    std::unique_ptr<SoundData> m_soundData;
    long long m_sampleSetCount = 0;
};

int bytesPerSample(CompressionType type, int bitDepth);

} // namespace Aiff
