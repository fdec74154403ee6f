/*
 * Describes a clip by opening it with a Reader and decoding frames. scan() creates the reader and
 * picks the mode; both modes run quickScan(), which sets the options, initialises, hands video to
 * scanVideo() and copies the metadata, and a full scan then recounts the frames. The steps share
 * m_reader and m_result, which are mutable because scanning is const, so one scanner must not scan
 * from two threads at once. A clip that cannot be described leaves through fail(), which throws.
 */
#include "media/readers/ScanFile.h"

#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"
#include "util/core/QormError.h"

#include <QDebug>
#include <QLoggingCategory>

#include <mutex>

namespace Media {

namespace {

// Debug messages are off by default at this level, so the progress trace appears once a filter
// rule enables the category.
Q_LOGGING_CATEGORY(lcScanFile, "media.scanFile", QtInfoMsg)

// The exceptions name the scanner's source as the system always has.
[[noreturn]] void fail(const char *text, int line)
{
    Exceptions::throwError(QString::fromLatin1(text), line, "MediaScanFile");
}

struct Probe
{
    std::mutex mutex;
    ScanFile::ColorRangeProbe probe;
};

Probe &colorRangeProbe()
{
    // Built on first use, so a library that registers its probe during static initialisation finds
    // the mutex ready.
    static Probe probe;
    return probe;
}

} // namespace

ScanFile::ScanFile(bool allowUnsafe, int thumbnailFrame, bool pictureFormat)
    : m_allowUnsafe(allowUnsafe)
    , m_thumbnailFrame(thumbnailFrame)
    , m_pictureFormat(pictureFormat)
{
}

ScanFile::~ScanFile() = default;

QString ScanFile::getLoggingFilterRules()
{
    return QString::fromLatin1(lcScanFile().categoryName());
}

void ScanFile::setColorRangeProbe(const ColorRangeProbe &probe)
{
    std::lock_guard<std::mutex> lock(colorRangeProbe().mutex);
    colorRangeProbe().probe = probe;
}

FileDataResult ScanFile::scan(const ClipFiles &files, ScanMode mode) const
{
    // create() gives a NullReader for an unreadable clip, so that case surfaces when quickScan()
    // calls initialize().
    m_reader.reset(Reader::create(files));
    const QString path = files.primary().toLocalFile();
    qCDebug(lcScanFile) << "scan: starts:" << path;
    switch (mode) {
    case QuickScan:
        return quickScan(path);
    case FullScan:
        return fullScan(path);
    }
    fail("Unknown scan mode", __LINE__);
}

// Uses the reader that scan() installed, so scan() must have run first.
FileDataResult ScanFile::quickScan(const QString &path) const
{
    Reader &reader = *m_reader;
    // Options go in before initialize(), which acts on them; a scan needs pictures and
    // descriptions, so essence, raw output, audio and data are switched off.
    reader.setAllowUnindexed(true);
    reader.setProduceAnyAudio(false);
    reader.setProduceAnyRawVideoEssence(false);
    reader.setProduceAnyRawDecodedVideo(false);
    reader.setProduceAnyRawAudioEssence(false);
    reader.setProduceAnyRawDecodedAudio(false);
    reader.setProduceAnyData(false);
    reader.setAllowUnsafe(m_allowUnsafe);
    if (!reader.initialize()) {
        qCWarning(lcScanFile) << "scan: initialize: failed";
        qCDebug(lcScanFile) << "scan: ends: result_" << false;
        fail("Problem initializing reader", __LINE__);
    }
    qCDebug(lcScanFile) << "scan: initialize: ok";
    if (!reader.thumbnail().isNull())
        m_result.thumbnail = reader.thumbnail();

    if (reader.videoStreamInfo().isPresent())
        scanVideo(path);

    m_result.audioTracks = reader.audioStreamInfos();
    qCDebug(lcScanFile) << "scan: audio streams:" << m_result.audioTracks.size();
    m_result.dataTracks = reader.dataStreamInfos();
    qCDebug(lcScanFile) << "scan: data streams:" << m_result.dataTracks.size();

    // Empty strings and invalid times leave their result fields untouched, so absent metadata does
    // not overwrite anything.
    if (!reader.clipName().isEmpty())
        m_result.clipName.set(reader.clipName());
    if (!reader.tapeName().isEmpty())
        m_result.tape.set(reader.tapeName());
    if (!reader.comments().isEmpty())
        m_result.comment.set(reader.comments());
    if (!reader.scene().isEmpty())
        m_result.scene.set(reader.scene());
    if (!reader.take().isEmpty())
        m_result.take.set(reader.take());
    if (!reader.project().isEmpty())
        m_result.project.set(reader.project());
    if (reader.creationTime().isValid())
        m_result.creationTime = reader.creationTime().toUTC();
    if (reader.modificationTime().isValid())
        m_result.modificationTime = reader.modificationTime().toUTC();
    m_result.startFrame = qint32(reader.startTimecode().totalFrames());
    if (!reader.importSettings().isEmpty())
        m_result.importSettings = reader.importSettings();
    return m_result;
}

void ScanFile::scanVideo(const QString &path) const
{
    Reader &reader = *m_reader;
    const VideoStreamInfo info = reader.videoStreamInfo().value();
    VideoEncoding encoding = info.encoding();
    if (encoding.isNull()) {
        qCDebug(lcScanFile) << "scan: there is a video stream there but we can't decode it";
        fail("Unable to decode video stream", __LINE__);
    }
    // A range stated by the container wins; the probe is asked when it is unspecified and the
    // caller enabled FFmpeg.
    if (m_useFFMpeg && encoding.colorRange() == VideoEncoding::ColorRangeUnspecified) {
        ColorRangeProbe probe;
        {
            // The probe is copied under the lock and run after it is released, so slow file access
            // does not block setColorRangeProbe().
            std::lock_guard<std::mutex> lock(colorRangeProbe().mutex);
            probe = colorRangeProbe().probe;
        }
        const VideoEncoding::ColorRange range = probe ? probe(path) : VideoEncoding::ColorRangeUnspecified;
        if (range != VideoEncoding::ColorRangeUnspecified)
            encoding.setColorRange(range);
    }
    qCDebug(lcScanFile) << "scan: encoding:" << encoding;
    if (reader.displayAspectRatio().isPresent())
        encoding.setDisplayAspectRatio(reader.displayAspectRatio().value());
    VideoStreamInfo entry(info.containerPos(), encoding);
    if (info.descriptor().isValid())
        entry.setDescriptor(info.descriptor());
    m_result.videoTracks.append(entry);
    qCDebug(lcScanFile) << "scan: video streams:" << m_result.videoTracks.size();

    FrameStream *stream = reader.frameStream();
    if (!stream) {
        qCCritical(lcScanFile) << "scan: no frame stream even though encoding is known";
        qCCritical(lcScanFile) << "scan: ends: result_:" << false;
        fail("Unable to get frame stream", __LINE__);
    }
    m_result.frameCount = stream->frameCount();
    m_result.frameRate = stream->rate();
    const Frame first = stream->getFrame();
    if (first.isNull()) {
        qCCritical(lcScanFile) << "scan: can't get first frame";
        qCCritical(lcScanFile) << "scan: ends: result_:" << false;
        fail("Unable to get first frame", __LINE__);
    }
    const Picture picture = first.picture();

    // Refers to the entry appended above, so corrections made from the decoded picture land in the
    // result; appending another track while it is in use could invalidate it.
    VideoStreamInfo &stored = m_result.videoTracks.last();
    VideoEncoding described = stored.encoding();
    // Dominance may be missing in two ways: no value, or a value of DominanceUndefined. A
    // dominance the container did state is kept.
    const bool dominanceUnknown
        = described.dominance().isAbsent() || described.dominance().value() == FrameFormat::DominanceUndefined;
    if (dominanceUnknown && picture.dominance() != FrameFormat::DominanceUndefined) {
        described.setDominance(picture.dominance(), true);
        stored.setEncoding(described);
    }
    if (m_pictureFormat) {
        described.setPixelPacking(picture.pixelPacking(), true);
        // Changing a copy of the geometry replaces the full size alone and keeps its other values.
        FrameGeometry geometry = described.geometry();
        geometry.setFullSize(picture.geometry().fullSize());
        described.setGeometry(geometry, true);
        stored.setEncoding(described);
    }

    if (m_thumbnailFrame > 0) {
        qCDebug(lcScanFile) << "scan: thumbnail: seek to frame:" << m_thumbnailFrame;
        if (!stream->seek(m_thumbnailFrame)) {
            qCWarning(lcScanFile) << "scan: thumbnail: seek failed";
        } else {
            const Frame frame = stream->getFrame();
            if (frame.isNull()) {
                qCWarning(lcScanFile) << "scan: thumbnail: failed to get frame";
            } else {
                m_result.thumbnail = frame.picture().convertDisplayToQImage();
                qCDebug(lcScanFile) << "scan: thumbnail: image is valid" << !m_result.thumbnail.isNull();
            }
        }
    }
    // A thumbnail from the container survives a failed seek or decode above, but a decoded frame
    // replaces it. The first picture fills in when neither source left a valid image.
    if (m_result.thumbnail.isNull()) {
        qCDebug(lcScanFile) << "scan: thumbnail: got picture from the first frame";
        m_result.thumbnail = picture.convertDisplayToQImage();
    }
}

FileDataResult ScanFile::fullScan(const QString &path) const
{
    quickScan(path);
    if (FrameStream *stream = m_reader->frameStream()) {
        // The quick scan left the stream past the first or the thumbnail frame, so counting starts
        // over.
        stream->seek(0);
        // A damaged count must not make the scan spin over frames that all fail: the clip's
        // real length ends at the first frame that does not decode.
        int decoded = 0;
        for (int i = 0; i < m_result.frameCount; ++i) {
            // With a stated count of 100 and frame 40 failing, the loop stops at i = 40 and the
            // count becomes 40.
            if (stream->getFrame().isNull())
                break;
            ++decoded;
        }
        m_result.frameCount = decoded;
    }
    return m_result;
}

} // namespace Media
