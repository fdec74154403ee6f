#pragma once

// A packet reader whose frames, key frames and failures a test scripts, and which remembers what
// it was asked.

#include "media/mxf/PacketReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace MxfContainersTest {

class ScriptedPacketReader : public Mxf::PacketReader
{
public:
    explicit ScriptedPacketReader(int frames, bool gopInfo = false)
        : m_frames(frames)
        , m_gopInfo(gopInfo)
    {
    }

    // Frame f is a key frame when the test function says so (none by default).
    std::function<bool(int)> keyFrame = [](int) { return false; };
    // Frames whose packet cannot be read.
    QSet<int> failing;
    // Packets the test gives; the others name their component and frame.
    QHash<int, QByteArray> packets;
    // Every frame asked for a packet, and for being a key frame, in order.
    QList<int> packetsAsked;
    mutable QList<int> keyFramesAsked;

    static QByteArray named(int component, int frame)
    {
        return QStringLiteral("component %1 frame %2").arg(component).arg(frame).toLatin1();
    }

    int componentCount() const override { return 2; }
    int frameCount() const override { return m_frames; }
    Maybe<int> constantPacketSize() const override { return Maybe<int>(); }
    Mxf::Key getComponentKey(int) override { return Mxf::Key(); }
    QByteArray getPacket(int component, int frame) override
    {
        packetsAsked << frame;
        if (failing.contains(frame))
            return QByteArray();
        return packets.contains(frame) ? packets.value(frame) : named(component, frame);
    }
    bool haveGopInfo() const override { return m_gopInfo; }
    int displayOffset(int frame) const override { return frame % 3 - 1; }
    bool isKeyFrame(int frame) const override
    {
        keyFramesAsked << frame;
        return keyFrame(frame);
    }

private:
    int m_frames;
    bool m_gopInfo;
};

} // namespace MxfContainersTest
