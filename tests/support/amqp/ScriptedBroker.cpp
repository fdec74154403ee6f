/*
 * Builds AMQP frames byte by byte and plays them to a client over a real loopback socket. The
 * frame helpers nest: arguments go into method(), which wraps them with frame(). start() opens the
 * listener and runs serve() on its own thread, which passes one connection after another to
 * talk(). m_mutex guards the script and the current descriptor, which the calling thread shares
 * with that thread.
 */
#include "ScriptedBroker.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace AmqpFrames {

QByteArray u8(quint8 value)
{
    return QByteArray(1, char(value));
}

QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray u64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray shortString(const QByteArray &text)
{
    // The length prefix is one byte, so 300 bytes of text become a prefix of 255 and the first 255
    // bytes.
    const QByteArray cut = text.left(255);
    return u8(quint8(cut.size())) + cut;
}

QByteArray longString(const QByteArray &text)
{
    return u32(quint32(text.size())) + text;
}

QByteArray frame(quint8 type, quint16 channel, const QByteArray &payload)
{
    // The size counts the payload alone: a payload of 5 bytes makes a frame of 13, with 7 bytes
    // before it and the end octet after.
    return u8(type) + u16(channel) + u32(quint32(payload.size())) + payload + u8(0xCE);
}

QByteArray method(quint16 channel, quint16 classId, quint16 methodId, const QByteArray &arguments)
{
    return frame(1, channel, u16(classId) + u16(methodId) + arguments);
}

QByteArray contentHeader(quint16 channel, quint64 bodySize, const QByteArray &flagsAndProperties)
{
    // The body size is not compared with the body frames that follow, so a script can announce
    // more or less than it sends.
    return frame(2, channel, u16(60) + u16(0) + u64(bodySize) + flagsAndProperties);
}

QByteArray bodyFrame(quint16 channel, const QByteArray &bytes)
{
    return frame(3, channel, bytes);
}

QByteArray login(const QByteArray &mechanisms, quint32 frameMax)
{
    // Zero for the channel limit and the heartbeat means no limit and no heartbeat.
    return method(0, 10, 10, u8(0) + u8(9) + u32(0) + longString(mechanisms) + longString("en_US"))
        + method(0, 10, 30, u16(0) + u32(frameMax) + u16(0)) + method(0, 10, 41, shortString(QByteArray()));
}

QByteArray setUp(quint16 channel, const QByteArray &queue, const QByteArray &consumerTag)
{
    return method(channel, 20, 11, longString(QByteArray()))
        + method(channel, 50, 11, shortString(queue) + u32(0) + u32(0))
        + method(channel, 60, 21, shortString(consumerTag));
}

QByteArray deliver(quint16 channel, quint64 tag, const QByteArray &exchange, const QByteArray &routingKey)
{
    // The consumer tag is fixed and matches the default of setUp(); another tag given there does
    // not reach this frame.
    return method(
        channel, 60, 60, shortString("ctag") + u64(tag) + u8(0) + shortString(exchange) + shortString(routingKey));
}

QByteArray channelClose(quint16 channel, quint16 code, const QByteArray &text)
{
    return method(channel, 20, 40, u16(code) + shortString(text) + u16(0) + u16(0));
}

QByteArray connectionClose(quint16 code, const QByteArray &text)
{
    return method(0, 10, 50, u16(code) + shortString(text) + u16(0) + u16(0));
}

} // namespace AmqpFrames

namespace {

bool readExactly(int fd, char *into, size_t count)
{
    // A read may return only part: 7 bytes can come as 3 and then 4. End of stream and errors both
    // give false.
    while (count > 0) {
        const ssize_t got = ::read(fd, into, count);
        if (got <= 0)
            return false;
        into += got;
        count -= size_t(got);
    }
    return true;
}

void writeAll(int fd, const QByteArray &bytes)
{
    const char *from = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and end the
        // process.
        const ssize_t sent = ::send(fd, from, left, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        from += sent;
        left -= size_t(sent);
    }
}

} // namespace

ScriptedBroker::ScriptedBroker() = default;

ScriptedBroker::~ScriptedBroker()
{
    stop();
}

bool ScriptedBroker::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero at bind, so the system picks a free one and getsockname reads it
    // back.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 4) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void ScriptedBroker::stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the shutdown, so the woken thread finds it when its loop checks again.
    m_stopping = true;
    {
        // Wakes the thread from its accept or its read.
        std::lock_guard<std::mutex> lock(m_mutex);
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_current >= 0)
            ::shutdown(m_current, SHUT_RDWR);
    }
    // Joined outside the lock, which serve() takes on its way out, and before the listener is
    // closed, so the thread never accepts on a reused descriptor.
    m_thread.join();
    ::close(m_listener);
    m_listener = -1;
}

bool ScriptedBroker::send(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_current < 0)
        return false;
    // True says that there was a connection, not that the bytes were written.
    writeAll(m_current, bytes);
    return true;
}

void ScriptedBroker::setScript(const QByteArray &script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = script;
}

void ScriptedBroker::serve()
{
    while (!m_stopping) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // stop() may have run between the accept and this lock, when m_current was still -1.
            // Without this check talk() could block in a read that nobody wakes, and the join with
            // it.
            if (m_stopping) {
                ::close(connection);
                return;
            }
            m_current = connection;
        }
        ++m_connections;
        talk(connection);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared under the same lock as the close, so send() and stop() never use a closed
        // descriptor.
        m_current = -1;
        ::close(connection);
    }
}

void ScriptedBroker::talk(int fd)
{
    char header[8];
    if (!readExactly(fd, header, sizeof header))
        return;
    QByteArray script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied after the header came, so a script set while the client is still connecting
        // counts, and the write below does not hold the lock.
        script = m_script;
    }
    writeAll(fd, script);
    for (;;) {
        char head[7];
        if (!readExactly(fd, head, sizeof head))
            return;
        const quint32 size = qFromBigEndian<quint32>(head + 3);
        if (size > (1u << 20))
            return;
        // The extra byte takes in the end octet, so the next read starts at a frame head even
        // after an empty payload.
        QByteArray payload(int(size) + 1, '\0');
        if (!readExactly(fd, payload.data(), size_t(payload.size())))
            return;
        // At least 4 bytes are needed for the class and method numbers; 10 and 50 are
        // connection.close.
        if (head[0] == 1 && size >= 4 && qFromBigEndian<quint16>(payload.constData()) == 10
            && qFromBigEndian<quint16>(payload.constData() + 2) == 50) {
            writeAll(fd, AmqpFrames::method(0, 10, 51, QByteArray()));
            return;
        }
    }
}
