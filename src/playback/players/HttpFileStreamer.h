#pragma once

#include "database/core/Field.h"
#include "model/assets/Clip.h"
#include "playback/players/FilePlayer.h"

#include <memory>

class MediaInput;

// Plays a clip's proxy file from the proxy file server over HTTP, through the block cache. The
// duration comes from the clip's timecodes, since the proxy of a clip under capture grows while
// it plays; the clip's growth makes the input read the proxy's index again.
class HttpFileStreamer : public FilePlayer
{
    Q_OBJECT

public:
    HttpFileStreamer(MediaPlayerWidget *widget, QObject *parent);
    ~HttpFileStreamer() override;

    // "<server address>:<port>/proxy/<proxy path>", no scheme.
    static QString proxyFilePath(const Qorm::ClipPtr &clip);

    Qorm::ClipPtr clip() const { return m_clip; }
    // The clip is being captured.
    bool isRecording() const override;

    // Opens proxies off the GUI thread: setClip then returns at once with the player opening (no
    // input yet, a busy cursor on the widget), and openFinished tells how it went. Off by default,
    // for callers that need the input when setClip returns.
    void setOpenInBackground(bool background) { m_openInBackground = background; }
    bool isOpening() const { return m_opening != nullptr; }

signals:
    // A background open has ended: the input is there, or the proxy could not be opened.
    void openFinished(bool opened);

public slots:
    // An empty or invalid clip empties the player; the proxy already playing keeps its input.
    virtual void setClip(Qorm::ClipPtr clip);
    // The file stays empty and the clip goes.
    void reset() override;

private slots:
    void onClipChanged(Qorm::Field field);

private:
    struct Opening;

    void refreshClipDuration();
    void followClip(bool follow);
    // Step 9 of setClip: the opened input becomes the player's.
    void adopt(const Qorm::ClipPtr &clip, const QString &name, MediaInput *input);
    void openInBackground(const Qorm::ClipPtr &clip, const QString &name, const QUrl &url);
    void finishOpening();
    // A background open under way is given up: its input is deleted when it comes.
    void abandonOpening();

    Qorm::ClipPtr m_clip;
    bool m_openInBackground = false;
    std::shared_ptr<Opening> m_opening;
};
