#include "playback/inputs/MediaInput.h"
#include "LibraryLogging.h"

#include "media/core/DecimationFactor.h"
#include "media/encodings/Quality.h"
#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"
#include "util/filetypes/FileType.h"

#include <QDebug>

struct MediaInput::Private
{
    QUrl mediaUrl;
    QList<QUrl> extraAudioUrls;
    std::unique_ptr<Media::Reader> reader;
    Media::FrameStream *frameStream = nullptr; // owned by the reader
    int position = 0;
    Media::AspectRatio fallbackAspectRatio;
    bool proxy = false;
};

MediaInput::MediaInput(const QUrl &media, const QList<QUrl> &extraAudio, bool proxy)
    : d(new Private)
{
    d->mediaUrl = media;
    d->extraAudioUrls = extraAudio;
    d->proxy = proxy;
}

MediaInput::~MediaInput() = default;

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

    d->frameStream = nullptr;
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
    return true;
}

int MediaInput::frameCount() const
{
    return d->frameStream ? d->frameStream->frameCount() : 0;
}

int MediaInput::pos() const
{
    return d->position;
}

bool MediaInput::seek(int frame)
{
    if (!d->frameStream || !d->frameStream->seek(frame))
        return false;
    d->position = frame;
    return true;
}

Media::Frame MediaInput::getFrame()
{
    if (!d->frameStream)
        return Media::Frame();
    if (d->frameStream->pos() != d->position && !d->frameStream->seek(d->position))
        return Media::Frame();
    Media::Frame frame = d->frameStream->getFrame();
    if (!frame.isNull() && !frame.picture().displayAspectRatio().isValid()) {
        const Maybe<Media::AspectRatio> fromStream = d->frameStream->displayAspectRatio();
        if (fromStream.isPresent() && fromStream.value().isValid())
            frame.setDisplayAspectRatio(fromStream.value());
        else if (d->fallbackAspectRatio.isValid())
            frame.setDisplayAspectRatio(d->fallbackAspectRatio);
    }
    return frame;
}

void MediaInput::refresh() { }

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
