#pragma once

#include "media/core/Timecode.h"
#include "playback/players/ControlInterface.h"

namespace Ingest {

class CaptureConfiguration;

// The player of a capture channel: shows the channel's current input source live (through a
// "rawsocket" output module it makes on the ingest server), sends the transport buttons to the
// server's deck control of that source, and starts, stops and chunks recordings through the
// configuration, which it follows but never owns. The server's calls go out without waiting;
// isOpening() tells that the picture is on its way.
class Control : public ControlInterface
{
    Q_OBJECT

public:
    class ControlImpl;

    Control(MediaPlayerWidget *widget, QObject *parent);
    ~Control() override;

    bool canRecord() const override;
    bool haveTransportControl() const override;
    bool isReadOnly() const override;
    bool isIngest() const override { return true; }
    State state() const override;
    bool isPlaying() const override { return speed() != 0.0; }
    bool isRecording() const override { return state() == Recording; }
    double speed() const override;
    bool inSync() const override;
    int loopDelay() const override;
    Media::FrameRate frameRate() const override;
    using ControlInterface::seek;

    Ingest::CaptureConfiguration *configuration() const;
    QUuid outputModule() const;
    QUuid connectionId() const;
    bool isOpening() const;
    // A recording start is under way: recording is not offered again until it ends.
    bool isStarting() const;
    // The deck control is linked to the current source; transport commands before that fail.
    bool isLinked() const;
    // The deck's time as last read from the server, asking again for the next call; invalid until
    // read or while unconnected.
    Media::Timecode currentServerSourceTime() const;

    // Opens the two preview sockets and installs the live input; nothing while one is installed.
    void createStores();

public slots:
    // Null clears it; the configuration already set changes nothing.
    virtual void setConfiguration(Ingest::CaptureConfiguration *configuration);

    void toStart() override;
    void toEnd() override;
    void rewind() override;
    void forward() override;
    void framesBack(int n) override;
    void framesForward(int n) override;
    void stop() override;
    void play() override;
    void shuttle(double speed) override;
    void jog(int framerate) override;
    void seek(const Media::Timecode &time) override;
    // Each sends its requests without waiting and answers whether they went out; the start's
    // end shows in startingChanged, its failure in the configuration's recordingFailed.
    bool startRecord() override;
    bool stopRecord() override;
    bool chunkNow(const Media::Timecode &time) override;

signals:
    void openingChanged(bool opening);
    void startingChanged(bool starting);

private:
    friend class ControlImpl;
    ControlImpl *d;
};

} // namespace Ingest
