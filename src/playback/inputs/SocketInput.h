#pragma once

#include "media/core/Timecode.h"
#include "playback/inputs/FrameInput.h"

#include <QSharedPointer>

class QTcpSocket;

// The frame input of a live preview: an ingest server's pictures and sound arrive on two
// connected sockets, which the input owns from construction. A thread of its own reads them into
// a ring of the last 25 frames; the player stays near the newest one.
class SocketInput : public FrameInput
{
public:
    // Either socket may be null.
    SocketInput(QTcpSocket *videoSocket, QTcpSocket *audioSocket);
    ~SocketInput() override;

    // A live input has no end.
    int frameCount() const override;
    // -1 until the player's entry holds a picture.
    int pos() const override;
    // Moves one entry on, whatever the argument; snaps to the newest entry when run ahead or
    // fallen behind the ring.
    bool seek(int frame) override;
    Media::Frame getFrame() override;
    void refresh() override;

    Media::Timecode get_timecode() const;
    Media::FrameRate get_framerate() const;
    bool inSync() const;
    // Milliseconds the ingest control waits between frames: shorter the further behind, and
    // never more than a second.
    int loopDelay() const;

    class SocketInputImpl;

private:
    QSharedPointer<SocketInputImpl> d;
};
