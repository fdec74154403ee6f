#pragma once

#include "media/streams/FileDataResult.h"
#include "util/binary/Reader.h"

#include <QString>

#include <memory>

class QDomDocument;
class QDomNode;
class QIODevice;

namespace Wav {

enum class FormatType { Unknown = 0, Pcm = 1, Float = 2, ALaw = 3, MuLaw = 4 };

// The format chunk ("fmt "). Empty (all fields 0) when it fails its checks.
class Format
{
public:
    explicit Format(Binary::Reader reader);

    FormatType type() const { return m_type; }
    int bitDepth() const { return m_bitDepth; }
    int channelCount() const { return m_channelCount; }
    int frequency() const { return m_frequency; }

    FormatType typeFromFormatTag(unsigned short tag) const;

private:
    FormatType m_type = FormatType::Unknown;
    int m_bitDepth = 0;
    int m_channelCount = 0;
    int m_frequency = 0;
};

// A WAV or Broadcast Wave file: its format, where the samples lie, and the descriptive values
// of its broadcast extension and iXML chunks. The accessors are valid after a successful read().
class File
{
public:
    // Descriptive chunks larger than this are skipped: their values are a few short texts.
    static constexpr long long maxDescriptiveChunkBytes = 1 << 20;

    // The device is not owned.
    explicit File(QIODevice *device);
    virtual ~File();

    bool read();

    FormatType type() const { return m_format->type(); }
    int bitDepth() const { return m_format->bitDepth(); }
    int frequency() const { return m_format->frequency(); }
    int channelCount() const { return m_format->channelCount(); }
    long long sampleSetCount() const;
    long long sampleDataStart() const { return m_sampleDataStart; }
    long long sampleDataByteCount() const { return m_sampleDataByteCount; }
    Media::FileDataResult metadata() const { return m_metadata; }

private:
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    void readBroadcastExtension(const Binary::Reader &contents);
    void readIxml(const Binary::Reader &contents);

    Binary::Reader m_reader;
    std::unique_ptr<Format> m_format;
    long long m_sampleDataStart = 0;
    long long m_sampleDataByteCount = 0;
    Media::FileDataResult m_metadata;
};

QString readElementTextNode(const QDomDocument &document, const QString &tagName);
QString readNodeText(const QDomNode &node);

} // namespace Wav
