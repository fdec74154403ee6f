// The network transport against a stand-in broker that writes scripted frames: deliveries are
// read whole with their properties, also when their frames come in pieces, and a delivery whose
// content the broker misstates ends the connection with a reason, without a message and before
// anything of the size it claims is kept.
#include "ScriptedBroker.h"

#include "services/amqp/Message.h"
#include "services/amqp/RabbitTransport.h"

#include <QtTest>

using namespace Qorm::AMQP;
using namespace AmqpFrames;

namespace {

// Keeps what the transport reports so a test can compare it afterwards. Opening, failures and
// deliveries are recorded; the other callbacks are empty because no test here checks them.
class Recorder : public TransportListener
{
public:
    void transportSocketState(QAbstractSocket::SocketState) override { }
    void transportOpened() override { opened = true; }
    void transportFailed(const QString &reason) override { failures << reason; }
    void transportChannelOpened(int) override { }
    void transportChannelClosed(int, int, const QString &) override { }
    void transportExchangeDeclared(int) override { }
    void transportQueueDeclared(int, const QString &) override { }
    void transportQueueBound(int) override { }
    void transportConsuming(int, const QString &) override { }
    // Stores its own Message, since the reference is only promised for the duration of the call.
    // The list keeps arrival order, which the tests rely on when they index it.
    void transportDelivered(int, const Message &message) override { messages << message; }

    bool opened = false;
    // A list rather than one string, so that a second failure report for the same connection shows
    // up in the count.
    QStringList failures;
    QList<Message> messages;
};

const QByteArray jsonType = "application/json";
// 40 bytes long. The rows below announce this size in the content header, so the text can change
// without touching them, but it must stay longer than 4 bytes for the "more body than announced"
// row.
const QByteArray notification = R"({"key":"clip_updated","value":{"id":42}})";

QByteArray withContentType()
{
    // AMQP property data is a 16-bit flag word followed by the values whose bits are set. With one
    // flag there is one value, a short string: a length byte, then the text.
    return u16(Message::ContentType) + shortString(jsonType);
}

// Call this only once the broker has started, because the port is read from it here.
ConnectionParameters parametersFor(const ScriptedBroker &broker)
{
    ConnectionParameters parameters;
    parameters.host = QStringLiteral("127.0.0.1");
    parameters.port = broker.port();
    parameters.userName = QStringLiteral("guest");
    parameters.password = QStringLiteral("guest");
    // Zero asks for no heartbeats, so the scripted exchange holds no timed frames.
    parameters.heartbeatSeconds = 0;
    return parameters;
}

} // namespace

class TestRabbitTransport : public QObject
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test skips the test functions, so none of them runs without a
    // listening broker.
    void initTestCase() { QVERIFY(m_broker.start()); }
    void content_data();
    void content();
    void contentInPieces_data();
    void contentInPieces();

private:
    // Shared by all rows of both tests; each row sets its own script before its transport
    // connects.
    ScriptedBroker m_broker;
};

// Each row's frames start with the same delivery method. Since + binds tighter than <<, the joined
// frames go in as one column value.
void TestRabbitTransport::content_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QByteArray>("received"); // the body delivered; null when none is
    QTest::addColumn<QString>("failure"); // part of the reason the connection ends with

    const QByteArray deliverOne = deliver(1, 1, "system", "clip_updated");
    QTest::newRow("one body frame") << deliverOne + contentHeader(1, quint64(notification.size()), withContentType())
            + bodyFrame(1, notification)
                                    << notification << QStringLiteral("closed by the broker");
    QTest::newRow("two body frames") << deliverOne + contentHeader(1, quint64(notification.size()), withContentType())
            + bodyFrame(1, notification.left(7)) + bodyFrame(1, notification.mid(7))
                                     << notification << QStringLiteral("closed by the broker");
    // With an announced size of 0 no body frame follows, so the message is complete at its header.
    // QByteArray("") is empty but not null, which tells content() to expect a message.
    QTest::newRow("empty body") << deliverOne + contentHeader(1, 0, withContentType()) << QByteArray("")
                                << QStringLiteral("closed by the broker");
    QTest::newRow("size beyond any message") << deliverOne + contentHeader(1, quint64(1) << 62, withContentType())
                                             << QByteArray() << QStringLiteral("more than a message may have");
    // The limit is 16 MiB, 16777216 bytes; this announces 16777217, the smallest size refused. No
    // body is sent, so the header alone must cause the failure.
    QTest::newRow("size just past the limit") << deliverOne + contentHeader(1, 16 * 1024 * 1024 + 1) << QByteArray()
                                              << QStringLiteral("more than a message may have");
    QTest::newRow("more body than announced") << deliverOne + contentHeader(1, 4) + bodyFrame(1, notification)
                                              << QByteArray() << QStringLiteral("more body than the 4 bytes");
    QTest::newRow("method instead of body") << deliverOne + contentHeader(1, 10) + channelClose(1, 404, "gone")
                                            << QByteArray() << QStringLiteral("the body ends after 0 of 10 bytes");
    QTest::newRow("no header") << deliverOne + bodyFrame(1, notification) << QByteArray()
                               << QStringLiteral("no content header");
    QTest::newRow("another channel inside")
        << deliverOne + contentHeader(1, quint64(notification.size())) + bodyFrame(2, notification) << QByteArray()
        << QStringLiteral("a frame of channel 2 inside a message on channel 1");
}

void TestRabbitTransport::content()
{
    QFETCH(QByteArray, frames);
    QFETCH(QByteArray, received);
    QFETCH(QString, failure);

    // The closing frame gives every row an end to wait for. Valid content is followed by "closed
    // by the broker"; for bad content the expected text is the transport's own reason, so it must
    // fail before acting on the close.
    m_broker.setScript(login() + setUp(1) + frames + connectionClose(320, "CONNECTION_FORCED"));
    // Declared before the transport so that it is destroyed after it and the listener pointer
    // stays valid.
    Recorder recorder;
    RabbitTransport transport;
    transport.setListener(&recorder);
    transport.open(parametersFor(m_broker));
    transport.openChannel(1);
    transport.declareQueue(1, QString(), 0, QVariantHash());
    transport.consume(1, QStringLiteral("q"), 0);

    // Frames are handled in stream order, so once the close is reported any valid message before
    // it has already been recorded.
    QTRY_COMPARE(recorder.failures.size(), 1);
    QVERIFY2(recorder.failures.first().contains(failure), qPrintable(recorder.failures.first()));
    if (received.isNull()) {
        QVERIFY(recorder.messages.isEmpty());
        return;
    }
    QCOMPARE(recorder.messages.size(), 1);
    const Message &message = recorder.messages.first();
    QCOMPARE(message.payload(), received);
    // Every row that delivers a message must send withContentType(), or this comparison fails.
    QCOMPARE(message.properties().value(Message::ContentType).toByteArray(), jsonType);
    QCOMPARE(message.exchangeName(), QStringLiteral("system"));
    QCOMPARE(message.routingKey(), QStringLiteral("clip_updated"));
}

void TestRabbitTransport::contentInPieces_data()
{
    QTest::addColumn<int>("cut"); // where the broker's first write ends

    // The lengths come from the same builders that make the frames, so the cuts move with them. A
    // frame has 7 bytes before its payload and 1 end octet after it: method + 9 falls 2 bytes into
    // the header's payload, and method + header + 12 falls 5 bytes into the body text.
    const int method = deliver(1, 1, "system", "clip_updated").size();
    const int header = contentHeader(1, quint64(notification.size()), withContentType()).size();
    const int body = bodyFrame(1, notification).size();
    QTest::newRow("after the delivery") << method;
    QTest::newRow("inside the delivery") << method - 3;
    QTest::newRow("inside the content header") << method + 9;
    QTest::newRow("after the content header") << method + header;
    QTest::newRow("inside the body") << method + header + 12;
    QTest::newRow("before the body's end octet") << method + header + body - 1;
}

void TestRabbitTransport::contentInPieces()
{
    QFETCH(int, cut);
    const QByteArray first = deliver(1, 1, "system", "clip_updated")
        + contentHeader(1, quint64(notification.size()), withContentType()) + bodyFrame(1, notification);
    // A second message shows that reading resumes at the right byte after the split one. It
    // carries no properties and a different routing key, so anything left over from the first
    // would be noticed.
    const QByteArray second = deliver(1, 2, "system", "clip_deleted") + contentHeader(1, 2) + bodyFrame(1, "{}");

    // The transport reads deliveries whatever it asked for, so the script is only the login.
    m_broker.setScript(login());
    Recorder recorder;
    RabbitTransport transport;
    transport.setListener(&recorder);
    transport.open(parametersFor(m_broker));
    // The pieces can be sent only after the login is done, as they are written directly and not as
    // part of the script.
    QTRY_VERIFY(recorder.opened);

    // A write on loopback is in the reader's socket when it returns: the event loop reads the
    // first piece before the rest is written.
    QVERIFY(m_broker.send(first.left(cut)));
    QCoreApplication::processEvents();
    // The rest of the first message and the whole second one go out in one write, so a single read
    // may finish one message and already hold the next.
    QVERIFY(m_broker.send(first.mid(cut) + second));
    QTRY_COMPARE(recorder.messages.size(), 2);
    QVERIFY2(recorder.failures.isEmpty(), qPrintable(recorder.failures.join(QLatin1Char('\n'))));
    QCOMPARE(recorder.messages.at(0).payload(), notification);
    QCOMPARE(recorder.messages.at(0).properties().value(Message::ContentType).toByteArray(), jsonType);
    QCOMPARE(recorder.messages.at(0).routingKey(), QStringLiteral("clip_updated"));
    QCOMPARE(recorder.messages.at(1).payload(), QByteArray("{}"));
    QCOMPARE(recorder.messages.at(1).routingKey(), QStringLiteral("clip_deleted"));
}

QTEST_GUILESS_MAIN(TestRabbitTransport)
#include "tst_rabbittransport.moc"
