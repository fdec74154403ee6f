#pragma once

// An ingest server's live preview as the client sees it: messages written from raw planar 4:2:2
// or MJPEG pictures and 16-bit sound (made by the ffmpeg tool at test time), with Qt-serialised
// or raw headers, compressed with zlib when asked; and two TCP servers on 127.0.0.1 (pictures,
// sound) that write whatever bytes the test chooses, in the pieces it chooses.

#include "media/core/Timecode.h"

#include <QBitArray>
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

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
