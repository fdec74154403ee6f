/*
 * Wraps the SDK's clip in Qt types and counts the users of the SDK in this process. A Reader
 * registers as a user, opens its clip and prepares a decode job, whose mode and output buffer
 * follow from the chosen decimation and quality. getVideoFrame() decodes into that one buffer and
 * copies the result out, whereas getAudioSamples() allocates a buffer for each call. When the SDK
 * or the clip cannot be opened, the object still exists but reports no streams.
 */
#include "media/r3d/R3dReader.h"
#include "LibraryLogging.h"

#include "util/core/Rational.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace R3d {

namespace {

// s_instance points to this object, so all readers share one user count and one mutex.
SDK processSdk;

// The names of the SDK's initialisation failures, by number.
const char *const initializeFailureNames[] = {"LibraryNotLoaded:", "R3DSDKLibraryNotFound", "RedCudaLibraryNotFound",
    "RedOpenCLLibraryNotFound", "R3DDecoderLibraryNotFound", "LibraryVersionMismatch", "InvalidR3DSDKLibrary",
    "InvalidRedCudaLibrary", "InvalidRedOpenCLLibrary", "InvalidR3DDecoderLibrary", "RedCudaLibraryInitializeFailed",
    "SRedOpenCLLibraryInitializeFailed", "R3DDecoderLibraryInitializeFailed", "R3DSDKLibraryInitializeFailed",
    "InvalidPath"};

constexpr int audioBlockAlignment = 512;
constexpr int outputAlignment = 16;

// A block from AlignedMalloc, freed from its real start.
struct AlignedBlock
{
    // AlignedMalloc takes skipped as the wanted size and changes it to the offset, so skipped must
    // be declared, and thereby initialised, before data.
    explicit AlignedBlock(unsigned long size, int alignment)
        : skipped(size)
        , data(AlignedMalloc(skipped, alignment))
    {
    }
    // After a failed allocation skipped still holds the size, so it is not subtracted and free()
    // receives a null pointer.
    ~AlignedBlock() { std::free(static_cast<char *>(data) - (data ? skipped : 0)); }
    // A copy would free the same block a second time.
    AlignedBlock(const AlignedBlock &) = delete;
    AlignedBlock &operator=(const AlignedBlock &) = delete;

    unsigned long skipped;
    void *data;
};

} // namespace

SDK *SDK::s_instance = &processSdk;

SDK::~SDK() = default;

QString SDK::libraryFolder()
{
    // In a macOS bundle this leads from the executable's folder to the bundled frameworks; a path
    // without that part is returned unchanged.
    return QCoreApplication::applicationDirPath().replace(
        QLatin1String("Contents/MacOS"), QLatin1String("Contents/Frameworks"), Qt::CaseSensitive);
}

// True means that the caller holds a registration, which it must give back with unregisterUser().
// A failure is not counted, so the next caller tries the initialisation again.
bool SDK::registerUser()
{
    QMutexLocker locker(&m_mutex);
    if (m_userCount != 0) {
        ++m_userCount;
        return true;
    }
    const QString path = libraryFolder();
    qCDebug(lcLibrary) << "R3D SDK - initialising with path" << path;
    const int status = R3DSDK::InitializeSdk(path.toLatin1().constData(), 0);
    if (status != R3DSDK::ISInitializeOK) {
        qCWarning(lcLibrary) << "R3D::SDK - failed to initialise. error:" << status;
        // The codes start at 1 and the table at 0, so code 15 reads the last name, InvalidPath.
        // Other codes are logged by number only.
        if (status >= 1 && status <= 15)
            qCDebug(lcLibrary) << initializeFailureNames[status - 1];
        return false;
    }
    ++m_userCount;
    return true;
}

void SDK::unregisterUser()
{
    QMutexLocker locker(&m_mutex);
    // A surplus call is ignored, which keeps the count from going negative and the SDK from being
    // finalised twice.
    if (m_userCount <= 0)
        return;
    if (--m_userCount == 0)
        R3DSDK::FinalizeSdk();
}

int SDK::userCount()
{
    QMutexLocker locker(&m_mutex);
    return m_userCount;
}

// On entry size is the number of bytes wanted, on success it becomes the number of bytes skipped
// before the returned address. The caller must subtract that number before calling free(). On
// failure the result is null and size keeps its value.
void *AlignedMalloc(unsigned long &size, int alignment)
{
    const unsigned long step = alignment > 1 ? static_cast<unsigned long>(alignment) : 1UL;
    // Without this check the sum below could wrap round and yield a block that is far too small.
    if (size > std::numeric_limits<unsigned long>::max() - (step - 1))
        return nullptr;
    char *block = static_cast<char *>(std::malloc(size + step - 1));
    if (!block)
        return nullptr;
    // For a step of 16 and an address 8 past a multiple of 16 this gives (16 - 8) % 16 = 8. The
    // outer remainder turns 16 into 0 when the address is aligned already. At most step - 1 bytes
    // are skipped, which is what was allocated in addition.
    const unsigned long skipped = (step - reinterpret_cast<std::uintptr_t>(block) % step) % step;
    size = skipped;
    return block + skipped;
}

// metaData() asks the clip for these keys only; a key that is not listed does not appear in its
// map.
const char *const Reader::metadataKeys[] = {"anamorphic_mode", "brightness", "camera_firmware_revision",
    "camera_firmware_version", "camera_id", "camera_model", "camera_model_id", "camera_network_name", "camera_pin",
    "clip_aspect_ratio", "clip_aspect_ratio_denominator", "clip_aspect_ratio_numerator", "clip_id", "contrast",
    "digital_gain_blue", "digital_gain_green", "digital_gain_red", "dropped_frame_count", "exposure_compensation",
    "exposure_time", "flip_horizontal", "flip_vertical", "flut_control", "frame_guide_enabled", "frame_guide_name",
    "frame_guide_topleft_x", "frame_guide_topleft_y", "frame_guide_width", "frame_guide_height", "framerate",
    "framerate_denominator", "framerate_numerator", "genlock_setting", "gmt_date", "gmt_time", "hdr_mode",
    "hdr_stops_over", "image_height", "image_width", "iso", "jamsync_setting", "lens_aperture", "lens_focal_length",
    "lens_focus_distance", "lens_focus_distance_near", "lens_focus_distance_far", "lens_mount", "linked_camera_setup",
    "local_date", "local_time", "media_serial_number", "motion_mount_nd_stops", "motion_mount_shutter_type",
    "original_filename", "pixel_aspect_ratio", "record_framerate", "redcode", "reel_id", "reel_id_full",
    "reel_id_8_character", "resolution_format_name", "saturation", "sensor_name", "sensor_id", "shadow",
    "shutter_degrees", "shutter_fractions", "shutter_phase_offset", "start_absolute_timecode", "start_edge_timecode",
    "stereo_setup", "user_action_guide_enabled", "user_action_guide_topleft_x", "user_action_guide_topleft_y",
    "user_action_guide_width", "user_action_guide_height", "user_curve_black_x", "user_curve_black_y",
    "user_curve_low_x", "user_curve_low_y", "user_curve_mid_x", "user_curve_mid_y", "user_curve_high_x",
    "user_curve_high_y", "user_curve_white_x", "user_curve_white_y", "user_timecode_preference",
    "user_title_guide_enabled", "user_title_guide_topleft_x", "user_title_guide_topleft_y", "user_title_guide_width",
    "user_title_guide_height", "user_camera_operator", "user_copyright", "user_director",
    "user_director_of_photography", "user_location", "user_production_name", "user_scene", "user_take", "user_unit",
    "white_balance_kelvin", "white_balance_tint", "samplerate", "channel_mask", "sample_size"};

const int Reader::metadataKeyCount = int(sizeof(metadataKeys) / sizeof(metadataKeys[0]));

Reader::Reader(const QString &path)
{
    // Remembered for the destructor, which must unregister even when the clip turns out to be
    // unusable, but not when the registration itself failed.
    m_sdk = SDK::s_instance->registerUser();
    if (!m_sdk)
        return;
    // The opening of a clip takes the same lock as its closing in the destructor.
    QMutexLocker locker(&SDK::s_instance->mutex());
    auto clip = std::make_unique<R3DSDK::Clip>(path.toUtf8().constData());
    if (clip->Status() != 0) {
        qCWarning(lcLibrary).noquote() << QStringLiteral("R3d reader failed to read ") + path;
        clip.reset();
        return;
    }
    m_clip = std::move(clip);
    locker.unlock();
    // This pixel type has three bytes per pixel, on which the row size in updateSizeQuality()
    // relies.
    m_job.PixelType = pixelTypeBgr8;
    m_job.OutputBuffer = nullptr;
    updateSizeQuality(true);
}

Reader::~Reader()
{
    {
        // The clip has to be closed before this user is unregistered, because the last one to
        // leave finalises the SDK. The inner scope releases the lock before unregisterUser() takes
        // its own.
        QMutexLocker locker(&SDK::s_instance->mutex());
        m_clip.reset();
    }
    freeBuffer();
    if (m_sdk)
        SDK::s_instance->unregisterUser();
}

void Reader::freeBuffer()
{
    // This is the address malloc returned; OutputBuffer may lie some bytes after it and must not
    // be freed itself.
    if (m_bufferBlock)
        std::free(m_bufferBlock);
    m_bufferBlock = nullptr;
    m_job.OutputBuffer = nullptr;
    m_job.BytesPerRow = 0;
    m_job.OutputBufferSize = 0;
}

int Reader::videoStreamCount() const
{
    return m_clip ? int(m_clip->VideoTrackCount()) : 0;
}

int Reader::audioStreamCount() const
{
    if (!m_clip)
        return 0;
    size_t size = 0;
    // All channels together form one stream. The size is required by the call but not used.
    return m_clip->AudioBlockCountAndSize(&size) != 0 ? 1 : 0;
}

int Reader::videoFrameCount() const
{
    return m_clip ? int(qMin<size_t>(m_clip->VideoFrameCount(), std::numeric_limits<int>::max())) : 0;
}

// Without a clip both arguments keep their values, so the caller has to set them beforehand.
void Reader::frameRate(int &numerator, int &denominator) const
{
    if (!m_clip)
        return;
    numerator = int(m_clip->MetadataItemAsInt("framerate_numerator"));
    denominator = int(m_clip->MetadataItemAsInt("framerate_denominator"));
}

QDateTime Reader::creationDate() const
{
    if (!m_clip || !m_clip->MetadataExists("gmt_date"))
        return QDateTime();
    const QDate date = QDate::fromString(
        QString::fromUtf8(m_clip->MetadataItemAsString("gmt_date").c_str()), QStringLiteral("yyyyMMdd"));
    // Without gmt_time this stays invalid, and QDateTime then takes midnight of the valid date.
    QTime time;
    if (m_clip->MetadataExists("gmt_time"))
        time = QTime::fromString(
            QString::fromUtf8(m_clip->MetadataItemAsString("gmt_time").c_str()), QStringLiteral("hhmmss"));
    return QDateTime(date, time, Qt::UTC);
}

QString Reader::startTimecode() const
{
    const char *text = m_clip ? m_clip->Timecode(0) : nullptr;
    return text ? QString::fromLatin1(text) : QString();
}

void Reader::aspectRatio(int &numerator, int &denominator) const
{
    numerator = 0;
    denominator = 0;
    if (!m_clip)
        return;
    // A missing denominator becomes 0, which the range check below refuses.
    const float den = m_clip->MetadataExists("clip_aspect_ratio_denominator")
        ? m_clip->MetadataItemAsFloat("clip_aspect_ratio_denominator")
        : 0.0f;
    if (!m_clip->MetadataExists("clip_aspect_ratio_numerator"))
        return;
    const float num = m_clip->MetadataItemAsFloat("clip_aspect_ratio_numerator");
    // Also refuses NaN and values too large for the scaled integers.
    if (!(num > 0.0f && den > 0.0f && num < 2.0e6f && den < 2.0e6f))
        return;
    // Three decimals are kept: 2.4 to 1 becomes 2400 to 1000 and, divided by 200, 12 to 5. With
    // the limit of 2.0e6 the products stay below 2.0e9 and fit an int. A value under 0.001 becomes
    // 0 and is refused below.
    const int n = int(num * 1000.0f);
    const int d = int(den * 1000.0f);
    const long long divisor = Rational::gcd(n, d);
    if (n <= 0 || d <= 0 || divisor == 0)
        return;
    numerator = int(n / divisor);
    denominator = int(d / divisor);
}

int Reader::decimated(size_t size) const
{
    // Odd results are rounded up to even ones: 1080 shifted by 3 is 135 and becomes 136. The upper
    // limit is even as well.
    size_t result = size >> int(m_decimation);
    if (result & 1)
        ++result;
    return int(qMin<size_t>(result, std::numeric_limits<int>::max() - 1));
}

int Reader::width() const
{
    return m_clip ? decimated(m_clip->Width()) : 0;
}

int Reader::height() const
{
    return m_clip ? decimated(m_clip->Height()) : 0;
}

QByteArray Reader::getVideoFrame(int frame) const
{
    if (!m_clip || frame < 0)
        return QByteArray();
    // Although the method is const, it writes to the job's buffer, so calls on the same reader
    // must not overlap.
    const int result = m_clip->DecodeVideoFrame(size_t(frame), m_job);
    if (result != 0) {
        qCDebug(lcLibrary) << "R3D::Reader: decode error:" << result;
        return QByteArray();
    }
    // The array is a copy and survives the next decode. The size fits an int because
    // updateSizeQuality() allocates no larger frame.
    return QByteArray(static_cast<const char *>(m_job.OutputBuffer), int(m_job.OutputBufferSize));
}

long long Reader::audioSampleCount() const
{
    return m_clip
        ? (long long)qMin<unsigned long long>(m_clip->AudioSampleCount(), std::numeric_limits<long long>::max())
        : 0;
}

int Reader::channelCount() const
{
    // The cap keeps a sample set at 4096 bytes or less, so a block of 1 MiB holds at least 256 of
    // them.
    return m_clip ? int(qMin<size_t>(m_clip->AudioChannelCount(), 1024)) : 0;
}

int Reader::sampleRate() const
{
    return m_clip ? int(m_clip->MetadataItemAsInt("samplerate")) : 0;
}

QString Reader::redCode() const
{
    if (!m_clip || !m_clip->MetadataExists("redcode"))
        return QString();
    return QString::fromUtf8(m_clip->MetadataItemAsString("redcode").c_str());
}

QMap<QString, QVariant> Reader::metaData() const
{
    QMap<QString, QVariant> map;
    if (!m_clip)
        return map;
    for (const char *key : metadataKeys) {
        if (!m_clip->MetadataExists(key))
            continue;
        switch (m_clip->MetadataItemType(key)) {
        case 1:
            map.insert(QString::fromLatin1(key), QVariant(uint(m_clip->MetadataItemAsInt(key))));
            break;
        case 2:
            map.insert(QString::fromLatin1(key), QString::fromUtf8(m_clip->MetadataItemAsString(key).c_str()));
            break;
        case 3:
            map.insert(QString::fromLatin1(key), QVariant(m_clip->MetadataItemAsFloat(key)));
            break;
        // An item of another type is left out of the map.
        default:
            break;
        }
    }
    return map;
}

int Reader::sampleSetsPerBlock() const
{
    const int channels = channelCount();
    // Rounded down to whole sample sets: with six channels, 1048576 / 24 gives 43690 and the last
    // 16 bytes of the buffer stay unused.
    return channels > 0 ? audioBlockBytes / (channels * 4) : 0;
}

QByteArray Reader::getAudioSamples(long long block) const
{
    const int perBlock = sampleSetsPerBlock();
    if (!m_clip || perBlock <= 0 || block < 0)
        return QByteArray();
    // Released on every return path; the samples are copied into the returned array before that.
    AlignedBlock buffer(audioBlockBytes, audioBlockAlignment);
    size_t count = size_t(perBlock);
    const int result = m_clip->DecodeAudio(
        (unsigned long long)(block)*perBlock, &count, buffer.data, buffer.data ? audioBlockBytes : 0);
    if (result != 0 || !buffer.data)
        return QByteArray();
    // The SDK never fills more than the block.
    count = qMin(count, size_t(perBlock));
    // The product cannot exceed audioBlockBytes, so it fits an int. When fewer sample sets were
    // decoded the array is shorter, and the audio stream advances by what it holds.
    return QByteArray(static_cast<const char *>(buffer.data), int(count) * channelCount() * 4);
}

Media::DecimationFactor Reader::setPreferredVideoSize(Media::DecimationFactor factor, bool &changed)
{
    // Tells the caller that width(), height() and the output buffer have been renewed.
    changed = factor != m_decimation;
    if (changed) {
        m_decimation = factor;
        updateSizeQuality(true);
    }
    return factor;
}

bool Reader::setPreferredVideoQuality(Media::Quality quality)
{
    if (quality == m_quality)
        return false;
    m_quality = quality;
    // The frame size depends on the decimation alone, so the buffer is kept. Only at half size
    // does the quality select another mode; the result is true at the other sizes too.
    updateSizeQuality(false);
    return true;
}

void Reader::updateSizeQuality(bool resize)
{
    switch (m_decimation) {
    case Media::DecimationFull:
        m_job.Mode = modeFullPremium;
        break;
    case Media::DecimationHalf:
        m_job.Mode = m_quality == Media::QualityHigh ? modeHalfPremium : modeHalfGood;
        break;
    case Media::DecimationQuarter:
        m_job.Mode = modeQuarterGood;
        break;
    case Media::DecimationEighth:
        m_job.Mode = modeEighthGood;
        break;
    default:
        // The factor is stored as well, so that decimated() computes the size that belongs to this
        // mode.
        m_decimation = Media::DecimationSixteenth;
        m_job.Mode = modeSixteenthGood;
        break;
    }
    if (!resize || !m_clip)
        return;
    // The old buffer goes before the new size is checked, so that a refused size leaves the job
    // without a buffer and not with one of the wrong size.
    freeBuffer();
    // A frame must fit the byte array it is handed out in; else the SDK gets no buffer. The
    // clip's sizes are checked before they are multiplied: a clip may claim any.
    if (width() <= 0 || height() <= 0)
        return;
    // For 4096 by 2160 pixels a row takes 12288 bytes and the frame 26542080. Dividing the limit
    // by the height tests the product without computing it.
    const qint64 bytesPerRow = qint64(width()) * 3;
    if (bytesPerRow > std::numeric_limits<int>::max() / height())
        return;
    const qint64 size = bytesPerRow * height();
    // Goes in as the frame's size and comes back as the offset, which is subtracted below to
    // recover the address for freeBuffer().
    unsigned long skipped = (unsigned long)size;
    void *buffer = AlignedMalloc(skipped, outputAlignment);
    if (!buffer)
        return;
    m_bufferBlock = static_cast<char *>(buffer) - skipped;
    m_job.OutputBuffer = buffer;
    m_job.BytesPerRow = size_t(bytesPerRow);
    m_job.OutputBufferSize = size_t(size);
}

} // namespace R3d
