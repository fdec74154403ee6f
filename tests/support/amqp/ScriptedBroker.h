#pragma once

// A broker stand-in that speaks raw AMQP 0-9-1 frames, for the tests and the fuzzing of the
// network transport: it listens on 127.0.0.1 on a free port, takes one connection at a time and,
// once the client's protocol header came, writes the script it was given in one go. It then reads
// the client's frames until the client goes and answers its connection.close with close-ok, so a
// transport's goodbye never waits out its time-out.
//
//     ScriptedBroker broker;
//     QVERIFY(broker.start());
//     broker.setScript(AmqpFrames::login() + AmqpFrames::setUp(1) + AmqpFrames::deliver(1, 1, "x", "k")
//                      + AmqpFrames::contentHeader(1, 5) + AmqpFrames::bodyFrame(1, "hello"));
//     transport.open({"127.0.0.1", broker.port(), ...});
//
// The script is read the library's way: frames the client asks nothing for wait in its buffer.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace AmqpFrames {

QByteArray u8(quint8 value);
QByteArray u16(quint16 value);
QByteArray u32(quint32 value);
QByteArray u64(quint64 value);
// At most 255 bytes: longer texts are cut.
QByteArray shortString(const QByteArray &text);
QByteArray longString(const QByteArray &text);

// Type, channel, payload size, payload and the end octet.
QByteArray frame(quint8 type, quint16 channel, const QByteArray &payload);
QByteArray method(quint16 channel, quint16 classId, quint16 methodId, const QByteArray &arguments);
// Content header (type 2) of the basic class: the body size, then property flags and the
// properties they name, as given.
QByteArray contentHeader(quint16 channel, quint64 bodySize, const QByteArray &flagsAndProperties = u16(0));
QByteArray bodyFrame(quint16 channel, const QByteArray &bytes);

// connection.start with these mechanisms, connection.tune and connection.open-ok.
QByteArray login(const QByteArray &mechanisms = "PLAIN AMQPLAIN", quint32 frameMax = 131072);
// channel.open-ok, queue.declare-ok and basic.consume-ok on the channel.
QByteArray setUp(quint16 channel, const QByteArray &queue = "q", const QByteArray &consumerTag = "ctag");
// basic.deliver; its content header and body follow separately.
QByteArray deliver(quint16 channel, quint64 tag, const QByteArray &exchange, const QByteArray &routingKey);
QByteArray channelClose(quint16 channel, quint16 code, const QByteArray &text);
QByteArray connectionClose(quint16 code, const QByteArray &text);

} // namespace AmqpFrames

class ScriptedBroker
{
public:
    ScriptedBroker();
    ~ScriptedBroker();
    ScriptedBroker(const ScriptedBroker &) = delete;
    ScriptedBroker &operator=(const ScriptedBroker &) = delete;

    bool start();
    void stop();
    quint16 port() const { return m_port; }

    // For the connections from now on.
    void setScript(const QByteArray &script);
    // Writes to the connection of the moment after its script, as a broker writes what comes
    // later; false without a connection.
    bool send(const QByteArray &bytes);
    int connectionCount() const { return m_connections; }

private:
    void serve();
    void talk(int fd);

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping {false};
    std::atomic<int> m_connections {0};
    std::mutex m_mutex;
    QByteArray m_script;
    int m_current = -1;
    std::thread m_thread;
};
