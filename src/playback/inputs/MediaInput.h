#pragma once

#include "playback/inputs/FrameInput.h"

#include "media/core/AspectRatio.h"

#include <QList>
#include <QUrl>

#include <memory>

namespace Media {
class Reader;
}

// The frames of a clip's media files, read through the reading framework: a local clip (its
// media file and separate audio files) or a proxy file over HTTP, whose bytes come through the
// process-wide URL opener. Made by the factories, initialised once on the thread that made it,
// then read by one thread at a time; frameCount() and refresh() may be asked from another thread
// meanwhile.
class MediaInput : public FrameInput
{
public:
    // New inputs, owned by the caller; nothing is opened until init().
    static MediaInput *createLocalInput(const QUrl &media, const QList<QUrl> &extraAudio);
    static MediaInput *createProxyInput(const QUrl &proxy);

    ~MediaInput() override;

    // Opens the media; true when a video frame stream is ready. After false the input is of no
    // use and its creator deletes it.
    bool init();

    // Valid only after a successful init(). Asked of the stream, but never waits for the thread
    // reading it (a read over a slow network): then it is the count noted at the last open, seek,
    // read or new index.
    int frameCount() const override;
    int pos() const override;
    bool seek(int frame) override;
    // Does not move on: the player seeks to the next frame itself. Seeks the stream only when
    // it is not at the position already.
    Media::Frame getFrame() override;
    // A proxy reads its index again in the background, so that the frames a capture has added
    // since it opened can play: the reader takes the new index between two reads of the input,
    // or keeps its own (with one warning) when it cannot. Other inputs do nothing.
    void refresh() override;
    bool isRefreshing() const;

    // The display aspect ratio of frames for which neither the picture nor the stream has one.
    void setDisplayAspectRatio(const Media::AspectRatio &ratio);

    QUrl mediaUrl() const;
    QList<QUrl> extraAudioUrls() const;
    bool isProxy() const;
    // The reader init() made, as it configured it; null before.
    const Media::Reader *reader() const;

private:
    MediaInput(const QUrl &media, const QList<QUrl> &extraAudio, bool proxy);

    struct Private;
    std::unique_ptr<Private> d;
};
