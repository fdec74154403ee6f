#pragma once

#include "playback/players/ControlInterface.h"

class QTcpSocket;

namespace Ingest {

// The base of the live previews that only show a picture: the transport and record slots warn
// "Display only" and do nothing. Time and rate come from the socket input once one is installed.
class Display : public ControlInterface
{
    Q_OBJECT

public:
    Display(MediaPlayerWidget *widget, QObject *parent);
    ~Display() override;

    Media::Timecode currentTime() const override;
    bool canRecord() const override { return false; }
    bool isIngest() const override { return true; }
    bool isPlaying() const override { return true; }
    double speed() const override { return 1.0; }
    State state() const override = 0;
    Media::FrameRate frameRate() const override;
    using ControlInterface::seek;

    // Sockets are being opened or a server asked; nothing shows until they are in.
    bool isOpening() const { return m_opening; }

public slots:
    void toStart() override;
    void toEnd() override;
    void rewind() override;
    void forward() override;
    void framesBack(int n) override;
    void framesForward(int n) override;
    void stop() override;
    void play() override;
    void shuttle(double speed) override;
    void seek(const Media::Timecode &time) override;
    void jog(int framerate) override;
    virtual bool record();

signals:
    void openingChanged(bool opening);

protected:
    void setOpening(bool opening);
    // Installs a socket input over the two sockets (either may be unconnected) and starts the
    // widget's loop.
    void installSockets(QTcpSocket *video, QTcpSocket *audio);

private:
    bool m_opening = false;
};

} // namespace Ingest
