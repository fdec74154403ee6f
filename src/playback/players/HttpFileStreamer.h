#pragma once

#include "model/assets/Clip.h"
#include "playback/players/ControlInterface.h"

// Plays a clip's proxy file from the proxy file server over HTTP. So far its least form: it
// plays nothing (state 0) and names the proxy's location.
class HttpFileStreamer : public ControlInterface
{
    Q_OBJECT

public:
    HttpFileStreamer(MediaPlayerWidget *widget, QObject *parent);
    ~HttpFileStreamer() override;

    // "<server address>:<port>/proxy/<proxy path>", no scheme.
    static QString proxyFilePath(const Qorm::ClipPtr &clip);

public slots:
    // An empty clip empties the player.
    virtual void setClip(Qorm::ClipPtr clip);
};
