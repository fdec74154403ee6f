#include "playback/inputs/MediaInput.h"
#include "LibraryLogging.h"

#include "media/core/DecimationFactor.h"
#include "media/encodings/Quality.h"
#include "media/mov/Reader.h"
#include "media/readers/Container.h"
#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"
#include "util/async/Op.h"
#include "util/async/Queue.h"
#include "util/filetypes/FileType.h"

#include <QDebug>
#include <QIODevice>
#include <QMutex>

#include <atomic>

namespace {

// What a refresh shares with its input: the input may go while the refresh runs.
struct RefreshShare
{
    QMutex mutex; // the input's: seek, getFrame and the hand-over take it
    Media::Reader *reader = nullptr; // null once the input is gone
    // The stream's frame count, noted under the mutex whenever the stream may have changed, so
    // that frameCount() never waits for the player's read over a slow network.
    std::atomic<int> frames {0};
    QUrl url;
    std::atomic<bool> running {false};
    bool warned = false;
};

// Reads the movie's index again over a device of its own (the cache then asks the server for
// the size again) and hands it to the reader.
class RefreshIndexOp : public Async::Op
{
public:
    explicit RefreshIndexOp(std::shared_ptr<RefreshShare> share)
        : m_share(std::move(share))
    {
    }
    ~RefreshIndexOp() override { shutdownOp(); }

protected:
    void started() override
    {
        std::unique_ptr<QIODevice> device(Media::Container::createAndOpenIODeviceForUrl(m_share->url));
        std::unique_ptr<Mov::Reader> movie(device ? new Mov::Reader(device.get()) : nullptr);
        device.reset();
        if (movie) {
            QMutexLocker lock(&m_share->mutex);
            if (m_share->reader && m_share->reader->setExternalReader(movie.get())) {
                movie.release();
                const Media::FrameStream *stream = m_share->reader->frameStream();
                m_share->frames = stream ? stream->frameCount() : 0;
            } else if (m_share->reader && !m_share->warned) {
                m_share->warned = true;
                qCWarning(lcLibrary) << "MediaInput::refresh: the reader kept its index of" << m_share->url;
            }
        }
        m_share->running = false;
        done();
    }

private:
    std::shared_ptr<RefreshShare> m_share;
};

} // namespace

struct MediaInput::Private
{
    QUrl mediaUrl;
    QList<QUrl> extraAudioUrls;
    std::unique_ptr<Media::Reader> reader;
    Media::FrameStream *frameStream = nullptr; // owned by the reader
    int position = 0;
    Media::AspectRatio fallbackAspectRatio;
    bool proxy = false;
    std::shared_ptr<RefreshShare> share = std::make_shared<RefreshShare>();
    // Made by the first refresh; destroying it waits for a refresh under way.
    std::unique_ptr<Async::Queue> refreshQueue;
};

MediaInput::MediaInput(const QUrl &media, const QList<QUrl> &extraAudio, bool proxy)
    : d(new Private)
{
    d->mediaUrl = media;
    d->extraAudioUrls = extraAudio;
    d->proxy = proxy;
}

MediaInput::~MediaInput()
{
    {
        QMutexLocker lock(&d->share->mutex);
        d->share->reader = nullptr;
    }
    d->refreshQueue.reset();
}

MediaInput *MediaInput::createLocalInput(const QUrl &media, const QList<QUrl> &extraAudio)
{
    return new MediaInput(media, extraAudio, false);
}

MediaInput *MediaInput::createProxyInput(const QUrl &proxy)
{
    return new MediaInput(proxy, QList<QUrl>(), true);
}

bool MediaInput::init()
{
    Media::ClipFiles files;
    files.setPrimary(d->mediaUrl);
    files.setExtraAudio(d->extraAudioUrls);
    // A local file is typed by its content as well; a proxy over HTTP only by its name, so that
    // nothing is fetched before the reader opens it.
    files.setContainerType(d->mediaUrl.isLocalFile() ? Util::FileType::fromPathOrContent(d->mediaUrl.toLocalFile())
                                                     : Util::FileType::fromUrl(d->mediaUrl));

    QMutexLocker lock(&d->share->mutex);
    d->frameStream = nullptr;
    d->share->reader = nullptr;
    d->share->frames = 0;
    d->reader.reset(Media::Reader::create(files));
    if (!d->reader)
        return false;

    // The player needs decoded pictures and decoded audio only.
    Media::Reader &reader = *d->reader;
    reader.setAllowUnsafe(true);
    if (d->proxy)
        reader.setAssumeLongGop(true);
    reader.setProduceAnyRawVideoEssence(false);
    reader.setProduceAnyRawDecodedVideo(false);
    reader.setProduceAnyRawAudioEssence(false);
    reader.setProduceAnyRawDecodedAudio(false);
    reader.setProduceAnyData(false);
    if (!reader.initialize())
        return false;

    // Ultra HD plays in real time only at a quarter of its size.
    if (reader.frameStream() && reader.frameStream()->geometry().fullSize().isUltraHD()) {
        reader.setPreferredVideoQuality(Media::QualityMedium);
        reader.setPreferredVideoSize(Media::DecimationQuarter);
    }

    d->frameStream = reader.frameStream();
    if (!d->frameStream) {
        qCWarning(lcLibrary) << "MediaInput: no decodable video found";
        return false;
    }
    d->position = 0;
    d->share->frames = d->frameStream->frameCount();
    d->share->reader = d->reader.get();
    d->share->url = d->mediaUrl;
    return true;
}

int MediaInput::frameCount() const
{
    // Asked of the stream when the reading thread is not inside it; else the count noted last.
    if (d->share->mutex.tryLock()) {
        if (d->frameStream)
            d->share->frames = d->frameStream->frameCount();
        d->share->mutex.unlock();
    }
    return d->share->frames;
}

int MediaInput::pos() const
{
    return d->position;
}

bool MediaInput::seek(int frame)
{
    QMutexLocker lock(&d->share->mutex);
    if (!d->frameStream)
        return false;
    const bool moved = d->frameStream->seek(frame);
    d->share->frames = d->frameStream->frameCount();
    if (!moved)
        return false;
    d->position = frame;
    return true;
}

Media::Frame MediaInput::getFrame()
{
    QMutexLocker lock(&d->share->mutex);
    if (!d->frameStream)
        return Media::Frame();
    if (d->frameStream->pos() != d->position && !d->frameStream->seek(d->position))
        return Media::Frame();
    Media::Frame frame = d->frameStream->getFrame();
    d->share->frames = d->frameStream->frameCount();
    if (!frame.isNull() && !frame.picture().displayAspectRatio().isValid()) {
        const Maybe<Media::AspectRatio> fromStream = d->frameStream->displayAspectRatio();
        if (fromStream.isPresent() && fromStream.value().isValid())
            frame.setDisplayAspectRatio(fromStream.value());
        else if (d->fallbackAspectRatio.isValid())
            frame.setDisplayAspectRatio(d->fallbackAspectRatio);
    }
    return frame;
}

void MediaInput::refresh()
{
    // Only a proxy grows while it plays (a capture being recorded); one refresh at a time.
    if (!d->proxy || !d->frameStream || d->share->running.exchange(true))
        return;
    if (!d->refreshQueue)
        d->refreshQueue.reset(new Async::Queue);
    d->refreshQueue->submitOp(new RefreshIndexOp(d->share));
}

bool MediaInput::isRefreshing() const
{
    return d->share->running.load();
}

void MediaInput::setDisplayAspectRatio(const Media::AspectRatio &ratio)
{
    d->fallbackAspectRatio = ratio;
}

QUrl MediaInput::mediaUrl() const
{
    return d->mediaUrl;
}

QList<QUrl> MediaInput::extraAudioUrls() const
{
    return d->extraAudioUrls;
}

bool MediaInput::isProxy() const
{
    return d->proxy;
}

const Media::Reader *MediaInput::reader() const
{
    return d->reader.get();
}
