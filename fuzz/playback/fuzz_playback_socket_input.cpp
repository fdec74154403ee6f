// The live preview's sockets as the socket input (SocketInput) reads them: fuzzed bytes arrive
// from a local stand-in of the ingest server on the picture socket and, when the first byte's
// bit 0 is set, on the sound socket; bytes 1-2 (big-endian) say how many of the rest go to the
// pictures, the others go to the sound. The input's reading thread takes them while the player
// asks for frames, positions, timecodes and delays; then the server hangs up.
#include "FuzzSupport.h"
#include "playback/inputs/SocketInput.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdint>
#include <memory>

namespace {

QCoreApplication *application = nullptr;
QTcpServer *server = nullptr;

// A client socket connected to the server, and the server's end of it.
bool connectPair(QTcpSocket *&client, std::unique_ptr<QTcpSocket> &serverEnd)
{
    client = new QTcpSocket;
    client->connectToHost(QHostAddress::LocalHost, server->serverPort());
    if (!client->waitForConnected(2000) || !server->waitForNewConnection(2000)) {
        delete client;
        client = nullptr;
        return false;
    }
    serverEnd.reset(server->nextPendingConnection());
    return serverEnd != nullptr;
}

void send(QTcpSocket *socket, const QByteArray &bytes)
{
    if (!socket || bytes.isEmpty())
        return;
    socket->write(bytes);
    socket->waitForBytesWritten(2000);
}

// What the player asks of the input each round.
void play(SocketInput &input)
{
    input.seek(0);
    const Media::Frame frame = input.getFrame();
    (void)frame;
    input.pos();
    input.get_timecode();
    input.get_framerate();
    input.inSync();
    check(input.loopDelay() >= 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    application = new QCoreApplication(*argc, *argv);
    server = new QTcpServer;
    if (!server->listen(QHostAddress::LocalHost))
        qFatal("fuzz_playback_socket_input: the local server did not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const bool sound = data[0] & 1;
    const QByteArray rest = fuzzBytes(data, size, 3);
    const int pictureBytes = qMin(int(data[1] << 8 | data[2]), rest.size());

    QTcpSocket *video = nullptr;
    QTcpSocket *audio = nullptr;
    std::unique_ptr<QTcpSocket> videoEnd;
    std::unique_ptr<QTcpSocket> audioEnd;
    if (!connectPair(video, videoEnd) || (sound && !connectPair(audio, audioEnd))) {
        delete video;
        return 0;
    }
    {
        SocketInput input(video, audio);
        play(input);
        send(videoEnd.get(), rest.left(pictureBytes));
        play(input);
        send(audioEnd.get(), rest.mid(pictureBytes));
        for (int round = 0; round < 3; ++round) {
            QThread::msleep(1);
            play(input);
        }
        videoEnd->disconnectFromHost();
        if (audioEnd)
            audioEnd->disconnectFromHost();
        play(input);
    }
    return 0;
}
