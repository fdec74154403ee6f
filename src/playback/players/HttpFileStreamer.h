#pragma once

#include "database/core/Field.h"
#include "model/assets/Clip.h"
#include "playback/players/FilePlayer.h"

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

public slots:
    // An empty or invalid clip empties the player; the proxy already playing keeps its input.
    virtual void setClip(Qorm::ClipPtr clip);
    // The file stays empty and the clip goes.
    void reset() override;

private slots:
    void onClipChanged(Qorm::Field field);

private:
    void refreshClipDuration();
    void followClip(bool follow);

    Qorm::ClipPtr m_clip;
};
