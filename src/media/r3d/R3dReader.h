#pragma once

#include "media/core/DecimationFactor.h"
#include "media/encodings/Quality.h"
#include "media/r3d/R3dSdkClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <memory>

namespace R3d {

// The process-wide guard of the R3D SDK: the first reader initialises it, the last one to go
// finalises it. Its mutex also serialises the creation and deletion of clips.
class SDK
{
public:
    SDK() = default;
    virtual ~SDK();

    static SDK *s_instance;

    // The folder the decoder library is loaded from: the program's own (its bundle's
    // Frameworks folder on macOS), never the working directory or a search path.
    static QString libraryFolder();

    // Counts a reader in; answers whether the SDK is initialised.
    bool registerUser();
    void unregisterUser();
    int userCount();
    QMutex &mutex() { return m_mutex; }

private:
    SDK(const SDK &) = delete;
    SDK &operator=(const SDK &) = delete;

    qint32 m_userCount = 0;
    QMutex m_mutex;
};

// Allocates size + alignment - 1 bytes and answers the first address in them that is a
// multiple of the alignment; size comes back as the bytes skipped at the front (free the
// answer minus those). Null when the allocation fails.
void *AlignedMalloc(unsigned long &size, int alignment);

// One R3D clip through the SDK: its description, its metadata, its frames decoded to 8-bit
// interleaved BGR at the chosen decimation and quality, and its audio in blocks of 1 MiB as
// interleaved 32-bit big-endian samples. Used by one thread at a time.
class Reader
{
public:
    static constexpr int audioBlockBytes = 1048576;
    static constexpr unsigned int pixelTypeBgr8 = 0x42475238;
    static constexpr unsigned int modeFullPremium = 0x44465250;
    static constexpr unsigned int modeHalfPremium = 0x44485250;
    static constexpr unsigned int modeHalfGood = 0x44485247;
    static constexpr unsigned int modeQuarterGood = 0x44515247;
    static constexpr unsigned int modeEighthGood = 0x44455247;
    static constexpr unsigned int modeSixteenthGood = 0x44535247;

    explicit Reader(const QString &path);
    virtual ~Reader();

    bool hasClip() const { return bool(m_clip); }
    int videoStreamCount() const;
    int audioStreamCount() const;
    int videoFrameCount() const;
    void frameRate(int &numerator, int &denominator) const;
    QDateTime creationDate() const;
    QString startTimecode() const;
    void aspectRatio(int &numerator, int &denominator) const;
    int width() const;
    int height() const;
    QByteArray getVideoFrame(int frame) const;
    long long audioSampleCount() const;
    int channelCount() const;
    int sampleRate() const;
    QString redCode() const;
    QMap<QString, QVariant> metaData() const;
    // One block of 1 MiB at most; the block number counts whole blocks from the clip's start.
    QByteArray getAudioSamples(long long block) const;
    // Sample sets in one audio block.
    int sampleSetsPerBlock() const;

    Media::DecimationFactor setPreferredVideoSize(Media::DecimationFactor factor, bool &changed);
    bool setPreferredVideoQuality(Media::Quality quality);
    void updateSizeQuality(bool resize);

    unsigned int decodeMode() const { return m_job.Mode; }
    Media::DecimationFactor decimation() const { return m_decimation; }

    static const char *const metadataKeys[];
    static const int metadataKeyCount;

private:
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    int decimated(size_t size) const;
    void freeBuffer();

    std::unique_ptr<R3DSDK::Clip> m_clip;
    R3DSDK::VideoDecodeJob m_job;
    Media::DecimationFactor m_decimation = Media::DecimationFull;
    Media::Quality m_quality = Media::QualityHigh;
    bool m_sdk = false;
    void *m_bufferBlock = nullptr;
};

} // namespace R3d
