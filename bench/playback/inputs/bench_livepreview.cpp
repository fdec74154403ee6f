// One second of a live preview: 25 raw-header messages of 1920 x 1080 planar 4:2:2, fed to the
// message reader in 64 KiB pieces as a socket delivers them. The peer reads the same bytes over a
// loopback TCP connection in pieces of the same size and does nothing with them: the floor a
// socket gives. Both report bytes per second; a reader that parsed a frame again from its start
// on every piece would be some 60 times slower than the floor.
#include "PeerRatios.h"
#include "playback/inputs/LivePreviewParser.h"

#include "playback/LivePreviewStandIn.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

constexpr int piece = 64 * 1024;

QByteArray oneSecond()
{
    static const QByteArray bytes = [] {
        QByteArray picture(1920 * 1080 * 2, '\x50');
        QByteArray out;
        for (int i = 0; i < 25; ++i)
            out += LivePreview::message(
                LivePreview::picturePart(LivePreview::Header::Raw, LivePreview::None,
                    Media::Timecode(10, 0, 0, i, Media::FrameRate(25, 1, false)), 1920, 1080, picture),
                {});
        return out;
    }();
    return bytes;
}

void BM_LivePreviewParser(benchmark::State &state)
{
    const QByteArray bytes = oneSecond();
    int frames = 0;
    for (auto _ : state) {
        LivePreviewParser parser(false, [&](const LivePreviewFrame &) { ++frames; });
        for (int from = 0; from < bytes.size(); from += piece)
            parser.feed(LivePreviewParser::Pictures, bytes.mid(from, piece));
    }
    if (frames != 25 * int(state.iterations()))
        state.SkipWithError("frames lost");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LivePreviewParser)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoopbackRead(benchmark::State &state)
{
    const QByteArray bytes = oneSecond();
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(server, 1);
    ::getsockname(server, reinterpret_cast<sockaddr *>(&address), &length);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
    const int peer = ::accept(server, nullptr, nullptr);
    std::vector<char> buffer(piece);
    for (auto _ : state) {
        std::thread writer([&] {
            for (qint64 from = 0; from < bytes.size();) {
                const ssize_t sent = ::send(peer, bytes.constData() + from, size_t(bytes.size() - from), 0);
                if (sent <= 0)
                    break;
                from += sent;
            }
        });
        qint64 received = 0;
        while (received < bytes.size()) {
            const ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            received += got;
        }
        writer.join();
    }
    ::close(peer);
    ::close(client);
    ::close(server);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoopbackRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    return Bench::runWithPeers(argc, argv, {{"BM_LivePreviewParser", "BM_LoopbackRead"}});
}
