#pragma once

// An ingest server's live preview as the client sees it: messages written from raw planar 4:2:2
// or MJPEG pictures and 16-bit sound (made by the ffmpeg tool at test time), with Qt-serialised
// or raw headers, compressed with zlib when asked; two TCP servers on 127.0.0.1 (pictures,
// sound) that write whatever bytes the test chooses, in the pieces it chooses; and a server's
// streaming port, which reads each connection's handshake before it streams, beside a silent
// port and a closed one.

#include "media/core/Timecode.h"

#include <QBitArray>
#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <memory>

namespace LivePreview {

enum class Header { Qt, Raw };
enum Compression : quint8 { None = 0, Zlib = 1, Mjpeg = 2 };

inline void appendLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline QByteArray rawTimecode(const Media::Timecode &timecode)
{
    QByteArray out;
    appendLe32(out, quint32(timecode.frameRate().numerator()));
    appendLe32(out, quint32(timecode.frameRate().denominator()));
    out.append(char(timecode.frameRate().isDropFrame() ? 1 : 0));
    out.append(3, '\0');
    appendLe32(out, quint32(timecode.hours()));
    appendLe32(out, quint32(timecode.minutes()));
    appendLe32(out, quint32(timecode.seconds()));
    appendLe32(out, quint32(timecode.frames()));
    return out;
}

// The picture part. data is sent as given (compress it first for Zlib); rawLength overrides the
// length field of a raw header (bad sizes).
inline QByteArray picturePart(Header header, quint8 compression, const Media::Timecode &timecode, int width, int height,
    const QByteArray &data, qint64 rawLength = -2)
{
    QByteArray out;
    out.append(char(compression));
    out.append(char(header == Header::Qt ? 1 : 0));
    if (header == Header::Qt) {
        QDataStream stream(&out, QIODevice::Append);
        stream << timecode << qint32(width) << qint32(height) << QStringLiteral("yuv422p") << data;
        return out;
    }
    out.append(rawTimecode(timecode));
    appendLe32(out, quint32(width));
    appendLe32(out, quint32(height));
    out.append(8, '\0');
    appendLe32(out, quint32(rawLength == -2 ? data.size() : rawLength));
    out.append(data);
    return out;
}

// The sound part of 16-bit samples; the description says sampleSets and channels, whatever the
// data holds. An empty data array sends no sound.
inline QByteArray soundPart(Header header, quint8 compression, const Media::Timecode &timecode, const QByteArray &data,
    quint32 sampleSets, quint32 rate, int channels)
{
    QByteArray out;
    out.append(char(compression));
    out.append(char(header == Header::Qt ? 1 : 0));
    if (header == Header::Qt) {
        QDataStream stream(&out, QIODevice::Append);
        stream << timecode << data;
        if (!data.isEmpty()) {
            QBitArray bits(channels, true);
            stream << bits << quint32(sampleSets) << quint32(rate) << quint32(16);
        }
        return out;
    }
    out.append(rawTimecode(timecode));
    appendLe32(out, quint32(data.size()));
    if (data.isEmpty())
        return out;
    out.append(data);
    appendLe32(out, sampleSets);
    appendLe32(out, rate);
    appendLe32(out, 16);
    appendLe16(out, quint16(channels));
    appendLe16(out, 0);
    return out;
}

inline QByteArray message(const QByteArray &picture, const QByteArray &sound)
{
    QByteArray out;
    out.append(char((picture.isEmpty() ? 0 : 1) | (sound.isEmpty() ? 0 : 2)));
    return out + picture + sound;
}

#ifdef ZUREDI_FFMPEG
// What the ffmpeg tool writes for a test picture (`format`: "rawvideo" planar 4:2:2 or "mjpeg"),
// or 16-bit interleaved sound when `sound` is set.
inline QByteArray ffmpegOutput(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(ZUREDI_FFMPEG), QStringList {"-v", "error", "-y"} + arguments + QStringList {"-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

inline QByteArray rawPicture(int width, int height, int frame = 0)
{
    return ffmpegOutput({"-f", "lavfi", "-i", QString("testsrc=size=%1x%2:rate=25").arg(width).arg(height), "-vf",
        QString("select=eq(n\\,%1)").arg(frame), "-frames:v", "1", "-pix_fmt", "yuv422p", "-f", "rawvideo"});
}

inline QByteArray mjpegPicture(int width, int height)
{
    return ffmpegOutput({"-f", "lavfi", "-i", QString("testsrc=size=%1x%2:rate=25").arg(width).arg(height), "-frames:v",
        "1", "-pix_fmt", "yuvj422p", "-c:v", "mjpeg", "-f", "mjpeg"});
}

inline QByteArray pcm(int sampleSets, int channels, int rate)
{
    return ffmpegOutput(
        {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1").arg(rate), "-ac", QString::number(channels),
            "-af", QString("atrim=end_sample=%1").arg(sampleSets), "-c:a", "pcm_s16le", "-f", "s16le"});
}

#endif

// Planar 4:2:2 bytes of a picture in two halves of different brightness, so that it is not all
// one colour.
inline QByteArray halvesPicture(int width, int height)
{
    QByteArray luma(width * height, char(16));
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            luma[y * width + x] = char(235);
    return luma + QByteArray(width / 2 * height * 2, char(128));
}

// The streaming port of an own ingest server: every connection first writes its handshake, a
// 32-bit big-endian byte count and that many bytes ("VIDEO:{id}" or "AUDIO:{id}"), which the port
// records; "VIDEO" names a picture connection, "AUDIO" a sound one. Once a handshake is in, the
// connection is sent the bytes of its kind set with setStreams. A handshake
// longer than 4096 bytes, or a negative count, closes the connection unrecorded.
class StreamingPort
{
public:
    StreamingPort()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection())
                QObject::connect(peer, &QIODevice::readyRead, peer, [this, peer] { read(peer); });
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // In the order they came in.
    QStringList handshakes() const { return m_handshakes; }
    int connections() const { return m_peers.size(); }
    // A stream that goes on: every periodMs the messages made for the next frame number (the
    // picture, then the sound) go to every connection of their kind whose handshake is in (for
    // programs run by hand and their roads; tests send what they choose with setStreams).
    void setPattern(int periodMs, const std::function<QPair<QByteArray, QByteArray>(qint64 frame)> &make)
    {
        m_make = make;
        QObject::connect(&m_timer, &QTimer::timeout, &m_server, [this] {
            const QPair<QByteArray, QByteArray> bytes = m_make(m_frame++);
            for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it)
                if (it.key()->state() == QAbstractSocket::ConnectedState)
                    it.key()->write(it.value().startsWith(QLatin1String("VIDEO:")) ? bytes.first : bytes.second);
        });
        m_timer.start(periodMs);
    }
    // Sent to each picture (sound) connection once its handshake is in, and to those already in.
    void setStreams(const QByteArray &pictures, const QByteArray &sound)
    {
        m_pictures = pictures;
        m_sound = sound;
        for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it)
            it.key()->write(it.value().startsWith(QLatin1String("VIDEO:")) ? pictures : sound);
    }

private:
    void read(QTcpSocket *peer)
    {
        if (m_peers.contains(peer))
            return;
        QByteArray &pending = m_pending[peer];
        pending += peer->readAll();
        if (pending.size() < 4)
            return;
        const qint32 length = qFromBigEndian<qint32>(pending.constData());
        if (length < 0 || length > 4096) {
            peer->close();
            return;
        }
        if (pending.size() < 4 + length)
            return;
        const QString text = QString::fromUtf8(pending.mid(4, length));
        m_handshakes.append(text);
        m_peers.insert(peer, text);
        const QByteArray &stream = text.startsWith(QLatin1String("VIDEO:")) ? m_pictures : m_sound;
        if (!stream.isEmpty())
            peer->write(stream);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QTcpSocket *, QString> m_peers;
    QStringList m_handshakes;
    QByteArray m_pictures;
    QByteArray m_sound;
    QTimer m_timer;
    std::function<QPair<QByteArray, QByteArray>(qint64)> m_make;
    qint64 m_frame = 0;
};

// Takes connections and never reads or writes a byte. Each is taken off the queue, so the
// listening socket never stops taking new ones.
class SilentPort
{
public:
    SilentPort()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (m_server.nextPendingConnection()) { }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// A port that was free a moment ago and is closed again: connecting to it is refused.
inline quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Two servers, one connection each. The client sockets come from connectPair().
class Server
{
public:
    Server()
    {
        m_video.listen(QHostAddress::LocalHost);
        m_audio.listen(QHostAddress::LocalHost);
    }

    // Connected client sockets (either may be left out) and the server's ends behind them.
    bool connectPair(QTcpSocket *&videoClient, QTcpSocket *&audioClient, bool withAudio = true)
    {
        videoClient = connectTo(m_video, m_videoPeer);
        audioClient = withAudio ? connectTo(m_audio, m_audioPeer) : nullptr;
        return videoClient && (!withAudio || audioClient);
    }

    // Writes the bytes in pieces that end at the given offsets (and one for the rest).
    void write(bool video, const QByteArray &bytes, const QList<int> &splits = {})
    {
        QTcpSocket *peer = video ? m_videoPeer.get() : m_audioPeer.get();
        int from = 0;
        for (int split : splits) {
            peer->write(bytes.mid(from, split - from));
            peer->flush();
            peer->waitForBytesWritten(5000);
            from = split;
        }
        peer->write(bytes.mid(from));
        peer->flush();
        peer->waitForBytesWritten(5000);
    }

private:
    static QTcpSocket *connectTo(QTcpServer &server, std::unique_ptr<QTcpSocket> &peer)
    {
        auto *client = new QTcpSocket;
        client->connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!client->waitForConnected(5000) || !server.waitForNewConnection(5000)) {
            delete client;
            return nullptr;
        }
        peer.reset(server.nextPendingConnection());
        peer->setParent(nullptr);
        return client;
    }

    QTcpServer m_video;
    QTcpServer m_audio;
    std::unique_ptr<QTcpSocket> m_videoPeer;
    std::unique_ptr<QTcpSocket> m_audioPeer;
};

} // namespace LivePreview
