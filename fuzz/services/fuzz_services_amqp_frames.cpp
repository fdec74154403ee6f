// Connects the broker transport to a local stand-in broker (127.0.0.1, a free port) that answers
// the login and the channel, queue and consumer set-up, then sends fuzzed frames: deliveries
// with any content header and body, channel and connection closes, frames of any type and
// channel, and raw bytes. The stand-in answers the transport's goodbye, so every input ends
// without waiting out a time-out unless the frames stall the transport themselves.
#include "FuzzSupport.h"
#include "ScriptedBroker.h"

#include "services/amqp/Message.h"
#include "services/amqp/RabbitTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtEndian>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

using namespace Qorm::AMQP;

using namespace AmqpFrames;

ScriptedBroker *broker = nullptr;

QByteArray fuzzText(FuzzedDataProvider &input, size_t most)
{
    return QByteArray::fromStdString(input.ConsumeRandomLengthString(most));
}

QByteArray scriptOf(FuzzedDataProvider &input)
{
    const uint8_t setup = input.ConsumeIntegral<uint8_t>();
    const QByteArray mechanisms = (setup & 1) ? fuzzText(input, 32) : QByteArray("PLAIN AMQPLAIN");
    QByteArray script = login(mechanisms, (setup & 2) ? input.ConsumeIntegral<quint32>() : 131072);
    if (!(setup & 4))
        script += method(1, 20, 11, longString(QByteArray()));
    if (!(setup & 8))
        script += method(1, 50, 11, shortString(fuzzText(input, 32)) + u32(0) + u32(0));
    if (!(setup & 16))
        script += method(1, 60, 21, shortString(fuzzText(input, 32)));

    const int pieces = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < pieces && input.remaining_bytes() > 0; ++i) {
        const quint16 channel = input.ConsumeBool() ? 1 : input.ConsumeIntegral<quint16>();
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const QByteArray exchange = fuzzText(input, 32);
            script += deliver(channel, quint64(i) + 1, exchange, fuzzText(input, 32));
            const QByteArray body = fuzzText(input, 512);
            const quint64 bodySize = input.ConsumeBool() ? quint64(body.size()) : input.ConsumeIntegral<quint64>();
            // The property flags, then the properties they name, as the broker wrote them.
            const QByteArray properties = u16(input.ConsumeIntegral<quint16>()) + fuzzText(input, 128);
            script += contentHeader(channel, bodySize, properties);
            const int cut = input.ConsumeIntegralInRange(0, body.size());
            if (cut > 0)
                script += bodyFrame(channel, body.left(cut));
            if (cut < body.size())
                script += bodyFrame(channel, body.mid(cut));
            break;
        }
        case 1: {
            const quint16 code = input.ConsumeIntegral<quint16>();
            script += channelClose(channel, code, fuzzText(input, 64));
        } break;
        case 2: {
            const quint16 code = input.ConsumeIntegral<quint16>();
            script += connectionClose(code, fuzzText(input, 64));
        } break;
        case 3:
            script += frame(input.ConsumeIntegral<uint8_t>(), channel, fuzzText(input, 256));
            break;
        default:
            script += fuzzText(input, 256);
            break;
        }
    }
    if (!(setup & 32))
        script += connectionClose(320, "CONNECTION_FORCED");
    return script;
}

class Recorder : public TransportListener
{
public:
    void transportSocketState(QAbstractSocket::SocketState) override { }
    void transportOpened() override { opened = true; }
    void transportFailed(const QString &) override { failed = true; }
    void transportChannelOpened(int) override { }
    void transportChannelClosed(int, int, const QString &) override { }
    void transportExchangeDeclared(int) override { }
    void transportQueueDeclared(int, const QString &) override { }
    void transportQueueBound(int) override { }
    void transportConsuming(int, const QString &) override { }
    void transportDelivered(int, const Message &message) override
    {
        // Every delivery read is whole: its properties are the ones a message may carry.
        message.properties().size();
        message.payload().size();
        ++delivered;
    }

    bool opened = false;
    bool failed = false;
    int delivered = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    broker = new ScriptedBroker;
    if (!broker->start())
        qFatal("fuzz_services_amqp_frames: the stand-in broker did not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    broker->setScript(scriptOf(input));

    Recorder recorder;
    {
        RabbitTransport transport;
        transport.setListener(&recorder);
        ConnectionParameters parameters;
        parameters.host = QStringLiteral("127.0.0.1");
        parameters.port = broker->port();
        parameters.userName = QStringLiteral("guest");
        parameters.password = QStringLiteral("guest");
        parameters.heartbeatSeconds = 0;
        parameters.connectTimeoutMs = 500;
        transport.open(parameters);
        transport.openChannel(1);
        transport.declareQueue(1, QString(), 0, QVariantHash());
        transport.consume(1, QStringLiteral("q"), 0);
        // Until the connection fails (the script ends with the broker's close unless the input
        // says otherwise), or a moment without news.
        QElapsedTimer clock;
        clock.start();
        while (!recorder.failed && clock.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        transport.close();
    }
    return 0;
}
