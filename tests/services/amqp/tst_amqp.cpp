// The AMQP layer of the bus over an in-memory broker: parameters and URL, the refusals of
// init, publishing, subscribing, reconnection and the back-off between attempts.
#include "FakeBroker.h"
#include "MessageCapture.h"

#include "services/amqp/Client.h"
#include "services/amqp/Exchange.h"
#include "services/amqp/Publish.h"
#include "services/amqp/Queue.h"
#include "services/amqp/Subscribe.h"
#include "util/core/RepeatedMessage.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qorm::AMQP;

namespace {

const QString hostA = QStringLiteral("10.0.0.1");
const QString exchangeName = QStringLiteral("qorm_system_messages");

// Lets queued reports, due timers and deferred deletions run.
void settle()
{
    // Several rounds are needed because handling one report can queue the next, from connecting to
    // opening the exchange. Deferred deletions are sent explicitly, as processEvents() alone does
    // not carry them out here.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Lets queued reports run, but no timer.
void deliverReports()
{
    // Posted events are sent without running the event dispatcher, so even a timer with interval 0
    // stays active and can be inspected.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::sendPostedEvents();
}

// Gives a Publish or Subscribe that is set up but not started, so a test can still change it
// before init(). The transports come from the broker, which the tests therefore declare first, so
// that it is destroyed last. A ttl of 0 means no time to live.
template<typename T>
std::unique_ptr<T> makeConnection(FakeBroker &broker, unsigned int ttl = 0)
{
    auto connection = std::make_unique<T>();
    connection->setTransportFactory(broker.factory());
    connection->setAddress(hostA);
    connection->setExchange(exchangeName);
    connection->setTimeToLive(ttl);
    return connection;
}

} // namespace

// Each test that connects has its own FakeBroker. What the tests share are the settings and the
// state of RepeatedMessage, which have to be put back after use.
class TestAmqp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void defaults();
    void loginFromSettings();
    void connectionUrl_data();
    void connectionUrl();
    void loginTravelsApartFromTheUrl();

    void initRefusals_data();
    void initRefusals();
    void initTwiceKeepsTheFirstConnection();
    void emptyAddressFailsInTheConnection();

    void publishWaitsForTheExchange();
    void publishProperties_data();
    void publishProperties();
    void emptyMessageIsNotPublished();
    void textMessageHasNoContentType();
    void refusedPublishingIsReported();

    void subscribeDeclaresBindsAndConsumes_data();
    void subscribeDeclaresBindsAndConsumes();
    void waitingMessagesLeaveInOrder();
    void subscriberStateQueries();

    void reconnectRestoresPublisherAndSubscriber();
    void reconnectBacksOff();
    void reconnectWithTimeout();
    void failedLoginIsRetried();
    void unreachableBrokerIsLoggedWithABackOff();

private:
    // The folder lives as long as the test object and is removed with it.
    QTemporaryDir m_home;
};

void TestAmqp::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Points the configuration to the temporary folder before any connection is made, so that a
    // user's own settings cannot change the expected defaults.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("amqp.conf")));
}

// Qt Test calls this after every test function and every table row, also after a failed one.
void TestAmqp::cleanup()
{
    // Pending reports and deletions of this test are worked off here, so they do not run in the
    // middle of the next one.
    settle();
    RepeatedMessage::setClockForTesting({});
    // Repeated lines are held back by state shared between all connections. Left in place, it
    // could swallow a line that a later test counts, such as the one in connectionUrl().
    RepeatedMessage::resetSharedForTesting();
}

void TestAmqp::defaults()
{
    Publish publish;
    // Null and not merely empty: init() refuses an address that was not set, but lets an empty one
    // through, as emptyAddressFailsInTheConnection() shows.
    QVERIFY(publish.address().isNull());
    // 5672 is the standard AMQP port.
    QCOMPARE(publish.port(), quint16(5672));
    QCOMPARE(publish.userName(), QStringLiteral("qorm"));
    QCOMPARE(publish.virtualHost(), QStringLiteral("/"));
    QVERIFY(publish.exchange().isEmpty());
    QCOMPARE(publish.timeToLive(), 0u);
    QVERIFY(!publish.isConnected());

    // The default password reaches the broker's login.
    FakeBroker broker;
    auto subscribe = makeConnection<Subscribe>(broker);
    QVERIFY(subscribe->init());
    // No settle() is needed before this: the login has reached the broker by the time init()
    // returns.
    QCOMPARE(broker.logins.size(), 1);
    QCOMPARE(broker.logins.first().userName, QStringLiteral("qorm"));
    QCOMPARE(broker.logins.first().password, QStringLiteral("quenzimlod"));
}

void TestAmqp::loginFromSettings()
{
    // The values go to the memory store and are taken out again at the end, because later
    // connections would otherwise log in with them.
    Settings::instance()->setValue(Settings::Key("amqp-user"), QStringLiteral("bus"), Settings::MemoryStore);
    Settings::instance()->setValue(Settings::Key("amqp-password"), QStringLiteral("s3cret"), Settings::MemoryStore);
    FakeBroker broker;
    auto publish = makeConnection<Publish>(broker);
    QCOMPARE(publish->userName(), QStringLiteral("bus"));
    QVERIFY(publish->init());
    QCOMPARE(broker.logins.first().userName, QStringLiteral("bus"));
    QCOMPARE(broker.logins.first().password, QStringLiteral("s3cret"));
    // An invalid QVariant removes the value, as the default user name of a new Publish confirms
    // below.
    Settings::instance()->setValue(Settings::Key("amqp-user"), QVariant(), Settings::MemoryStore);
    Settings::instance()->setValue(Settings::Key("amqp-password"), QVariant(), Settings::MemoryStore);
    QCOMPARE(Publish().userName(), QStringLiteral("qorm"));
}

void TestAmqp::connectionUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("virtualHost");
    QTest::addColumn<QString>("url");

    QTest::newRow("defaults") << hostA << 5672 << "/"
                              << "amqp://10.0.0.1:5672/";
    QTest::newRow("port 5673") << QStringLiteral("broker") << 5673 << "/"
                               << "amqp://broker:5673/";
    // The virtual host is appended as it is and brings its own slash: "/" ends the URL after the
    // port, and "/qorm" adds just the name.
    QTest::newRow("virtual host") << QStringLiteral("broker") << 5672 << "/qorm"
                                  << "amqp://broker:5672/qorm";
    // Building the URL with chained arg() calls would go wrong here, since the "%2" of the host
    // would be filled by the next value. Both markers must come out unchanged.
    QTest::newRow("placeholders stay text") << QStringLiteral("h%2") << 1 << "/%1"
                                            << "amqp://h%2:1/%1";
}

void TestAmqp::connectionUrl()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, virtualHost);
    QFETCH(QString, url);

    Publish publish;
    publish.setAddress(address);
    publish.setPort(quint16(port));
    publish.setVirtualHost(virtualHost);
    // Set only so that a login leaking into the URL or the log would be noticed.
    publish.setCredentials(QStringLiteral("user"), QStringLiteral("pass-word"));
    MessageCapture capture;
    QCOMPARE(publish.connectionUrl(), url);
    // connectionUrl() also logs what it returns, so this one call must give exactly one line.
    QCOMPARE(capture.debugs().size(), 1);
    // The inner quotes are those that qDebug() puts around a QString.
    QVERIFY(capture.debugs().first().startsWith(QStringLiteral("connection: \"%1\"").arg(url)));
    QVERIFY(!capture.debugs().first().contains(QStringLiteral("pass-word")));
}

void TestAmqp::loginTravelsApartFromTheUrl()
{
    // Characters that a URL would have to escape reach the login unchanged and appear in
    // no URL and no log line.
    const QString user = QStringLiteral("ops@site:1/x");
    // The "%40" would turn into "@" if the password were decoded anywhere on its way.
    const QString password = QStringLiteral("p@ss:w/rd%40");
    FakeBroker broker;
    MessageCapture capture;
    auto subscribe = makeConnection<Subscribe>(broker);
    subscribe->setCredentials(user, password);
    // Checked before init() on the returned URL; the loop at the end covers what is logged while
    // connecting.
    QVERIFY(!subscribe->connectionUrl().contains(password));
    QVERIFY(!subscribe->connectionUrl().contains(user));
    QVERIFY(subscribe->init());
    settle();
    QCOMPARE(broker.logins.size(), 1);
    QCOMPARE(broker.logins.first().userName, user);
    QCOMPARE(broker.logins.first().password, password);
    QCOMPARE(broker.logins.first().host, hostA);
    // Looks through messages of all levels, not just debug lines.
    for (const QString &line : capture.all())
        QVERIFY2(!line.contains(password), qPrintable(line));
}

void TestAmqp::initRefusals_data()
{
    QTest::addColumn<bool>("subscriber");
    QTest::addColumn<bool>("setAddress");
    QTest::addColumn<bool>("setExchange");
    QTest::addColumn<QString>("warning");

    QTest::newRow("publisher without host") << false << false << true << "Qorm::AMQP::Publish::init() - host not set";
    QTest::newRow("publisher without exchange")
        << false << true << false << "Qorm::AMQP::Publish::init() - exchange not set";
    QTest::newRow("subscriber without host") << true << false << true << "Qorm::AMQP::Subscribe::init() - host not set";
    QTest::newRow("subscriber without exchange")
        << true << true << false << "Qorm::AMQP::Subscribe::init() - exchange not set";
}

void TestAmqp::initRefusals()
{
    QFETCH(bool, subscriber);
    QFETCH(bool, setAddress);
    QFETCH(bool, setExchange);
    QFETCH(QString, warning);

    FakeBroker broker;
    // The setters are reached through the common base, but init() is called on the concrete type,
    // hence the casts below.
    std::unique_ptr<Connection> connection;
    if (subscriber)
        connection = std::make_unique<Subscribe>();
    else
        connection = std::make_unique<Publish>();
    connection->setTransportFactory(broker.factory());
    if (setAddress)
        connection->setAddress(hostA);
    if (setExchange)
        connection->setExchange(exchangeName);
    // The message has to be announced before it is logged, and the test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const bool started = subscriber ? static_cast<Subscribe *>(connection.get())->init()
                                    : static_cast<Publish *>(connection.get())->init();
    QVERIFY(!started);
    // The refusal comes before a transport is requested, so a refused object leaves no half-open
    // connection behind.
    QCOMPARE(broker.transportsMade(), 0);
}

void TestAmqp::initTwiceKeepsTheFirstConnection()
{
    FakeBroker broker;
    auto publish = makeConnection<Publish>(broker);
    auto subscribe = makeConnection<Subscribe>(broker);
    QVERIFY(publish->init());
    QVERIFY(subscribe->init());
    QTest::ignoreMessage(QtWarningMsg, "Qorm::AMQP::Publish::init() - called twice");
    // A false result here does not mean that the object is unusable: the first connection goes on,
    // as the checks below show.
    QVERIFY(!publish->init());
    QTest::ignoreMessage(QtWarningMsg, "Qorm::AMQP::Subscribe::init() - called twice");
    QVERIFY(!subscribe->init());
    settle();
    // One transport for each object; a second init() that went ahead would raise the number.
    QCOMPARE(broker.transportsMade(), 2);
    QVERIFY(publish->isConnected());
    QVERIFY(subscribe->isConnected());

    QSignalSpy received(subscribe.get(), &Subscribe::messageReceived);
    QVERIFY(publish->sendMessage(QByteArray("{}"), QStringLiteral("application/json")));
    settle();
    // Exactly one, since a second subscription left by the repeated init() would deliver the
    // message twice.
    QCOMPARE(received.size(), 1);
}

void TestAmqp::emptyAddressFailsInTheConnection()
{
    FakeBroker broker;
    auto publish = makeConnection<Publish>(broker);
    // Empty but not null, which is what sets this case apart from an address that was never set.
    publish->setAddress(QStringLiteral(""));
    // init() reports only that the attempt has started. The failure shows later, by the exchange
    // not being open.
    QVERIFY(publish->init());
    settle();
    QCOMPARE(broker.transportsMade(), 1);
    QVERIFY(!publish->exchangeIsOpen());
}

void TestAmqp::publishWaitsForTheExchange()
{
    FakeBroker broker;
    // Holds back the broker's answer, which keeps the publisher in the state between an open
    // connection and an open exchange.
    broker.setHoldExchanges(hostA, true);
    auto publish = makeConnection<Publish>(broker);

    QTest::ignoreMessage(QtWarningMsg, "Qorm::AMQP::Publish::sendMessage() - called before init");
    QVERIFY(!publish->sendMessage(QByteArray("{}"), QStringLiteral("application/json")));

    QVERIFY(publish->init());
    settle();
    QCOMPARE(broker.openConnections(hostA), 1);
    // An open connection is not enough for sending: the exchange must be open too, and the warning
    // differs from the one before init().
    QVERIFY(!publish->exchangeIsOpen());
    QTest::ignoreMessage(QtWarningMsg, "Qorm::AMQP::Publish::sendMessage() - exchange is not open");
    QVERIFY(!publish->sendMessage(QByteArray("{}"), QStringLiteral("application/json")));
    QVERIFY(broker.published.isEmpty());

    // Releases the answer that was held back, and the publisher becomes usable without another
    // init().
    broker.setHoldExchanges(hostA, false);
    settle();
    QVERIFY(publish->exchangeIsOpen());
    QVERIFY(publish->isConnected());
    QCOMPARE(broker.exchangeDeclarations.size(), 1);
    const FakeBroker::Declaration declaration = broker.exchangeDeclarations.first();
    QCOMPARE(declaration.name, exchangeName);
    // A fanout exchange passes a message to every queue bound to it, whatever the routing key.
    QCOMPARE(declaration.type, QStringLiteral("fanout"));
    QCOMPARE(declaration.options, 2);
    QVERIFY(declaration.arguments.isEmpty());
    QVERIFY(publish->sendMessage(QByteArray("{}"), QStringLiteral("application/json")));
    // Only the last message arrives: the two refused ones were not kept for later, so a caller has
    // to send them again.
    QCOMPARE(broker.published.size(), 1);
}

void TestAmqp::publishProperties_data()
{
    QTest::addColumn<uint>("ttl");
    QTest::newRow("no time to live") << 0u;
    QTest::newRow("60000 ms") << 60000u;
}

void TestAmqp::publishProperties()
{
    QFETCH(uint, ttl);
    FakeBroker broker;
    auto publish = makeConnection<Publish>(broker, ttl);
    QVERIFY(publish->init());
    settle();
    QVERIFY(publish->sendMessage(QByteArray("{\"key\":\"a\"}"), QStringLiteral("application/json")));
    QCOMPARE(broker.published.size(), 1);
    const FakeBroker::Published sent = broker.published.first();
    QCOMPARE(sent.exchange, exchangeName);
    // The key can stay empty because the fanout exchange ignores it.
    QCOMPARE(sent.routingKey, QString());
    QCOMPARE(sent.options, 0);
    QCOMPARE(sent.message.payload(), QByteArray("{\"key\":\"a\"}"));
    QCOMPARE(sent.message.property(Message::ContentType).toString(), QStringLiteral("application/json"));
    if (ttl == 0) {
        // The property must be missing altogether, since an expiration of 0 would be a real limit
        // and not the absence of one.
        QVERIFY(!sent.message.hasProperty(Message::Expiration));
    } else {
        // The type is checked by itself, because toUInt() would also convert a text or a signed
        // number.
        QCOMPARE(sent.message.property(Message::Expiration).userType(), int(QMetaType::UInt));
        QCOMPARE(sent.message.property(Message::Expiration).toUInt(), ttl);
    }
}

void TestAmqp::emptyMessageIsNotPublished()
{
    FakeBroker broker;
    auto publish = makeConnection<Publish>(broker);
    MessageCapture capture;
    // An empty message counts as sent even before init(), where any other is refused with a
    // warning. The check for emptiness therefore has to come before the checks of the connection.
    QVERIFY(publish->sendMessage(QByteArray(), QStringLiteral("application/json")));
    QVERIFY(publish->sendMessage(QString()));
    QVERIFY(capture.warnings().isEmpty());
    QVERIFY(publish->init());
    settle();
    // The same holds once the exchange is open: the call succeeds, but nothing reaches the broker.
    QVERIFY(publish->sendMessage(QByteArray(), QStringLiteral("application/json")));
    QVERIFY(broker.published.isEmpty());
}

void TestAmqp::textMessageHasNoContentType()
{
    FakeBroker broker;
    // The time to live is set on the connection, so it must apply to text messages as well as to
    // those with a content type.
    auto publish = makeConnection<Publish>(broker, 500);
    QVERIFY(publish->init());
    settle();
    QVERIFY(publish->sendMessage(QStringLiteral("hello")));
    QCOMPARE(broker.published.size(), 1);
    QCOMPARE(broker.published.first().message.payload(), QByteArray("hello"));
    QVERIFY(!broker.published.first().message.hasProperty(Message::ContentType));
    QCOMPARE(broker.published.first().message.property(Message::Expiration).toUInt(), 500u);
}

void TestAmqp::refusedPublishingIsReported()
{
    FakeBroker broker;
    broker.setRefusePublishing(hostA, true);
    auto publish = makeConnection<Publish>(broker);
    QVERIFY(publish->init());
    settle();
    // Makes sure that the false below comes from the broker's refusal and not from an exchange
    // that is still closed.
    QVERIFY(publish->exchangeIsOpen());
    QVERIFY(!publish->sendMessage(QByteArray("{}"), QStringLiteral("application/json")));
}

void TestAmqp::subscribeDeclaresBindsAndConsumes_data()
{
    QTest::addColumn<uint>("ttl");
    QTest::newRow("no time to live") << 0u;
    QTest::newRow("60000 ms") << 60000u;
}

void TestAmqp::subscribeDeclaresBindsAndConsumes()
{
    QFETCH(uint, ttl);
    FakeBroker broker;
    auto subscribe = makeConnection<Subscribe>(broker, ttl);
    QVERIFY(subscribe->init());
    // init() returns before the queue is ready; the subscriber counts as connected once the
    // broker's reports have been delivered.
    QVERIFY(!subscribe->isConnected());
    settle();
    QVERIFY(subscribe->isConnected());

    QCOMPARE(broker.queueDeclarations.size(), 1);
    const FakeBroker::Declaration declaration = broker.queueDeclarations.first();
    // By the AMQP standard an empty name makes the broker choose one, so each subscriber gets a
    // queue of its own.
    QVERIFY(declaration.name.isEmpty());
    QCOMPARE(declaration.options, 4);
    if (ttl == 0) {
        QVERIFY(declaration.arguments.isEmpty());
    } else {
        QCOMPARE(declaration.arguments.size(), 1);
        // A subscriber passes its time to live as an argument of the queue, whereas a publisher
        // puts it on each message. Here too the type has to be unsigned.
        QCOMPARE(declaration.arguments.value(QStringLiteral("x-message-ttl")).userType(), int(QMetaType::UInt));
        QCOMPARE(declaration.arguments.value(QStringLiteral("x-message-ttl")).toUInt(), ttl);
    }

    // Consumed without acknowledgement.
    QCOMPARE(broker.consumeOptions, QList<int>({2}));

    QSignalSpy received(subscribe.get(), &Subscribe::messageReceived);
    broker.route(hostA, exchangeName, Message(QByteArray("one")));
    // A message to another exchange must not arrive, which shows that the queue is bound to the
    // configured one.
    broker.route(hostA, QStringLiteral("other"), Message(QByteArray("elsewhere")));
    settle();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toByteArray(), QByteArray("one"));
}

void TestAmqp::waitingMessagesLeaveInOrder()
{
    FakeBroker broker;
    auto subscribe = makeConnection<Subscribe>(broker);
    QVERIFY(subscribe->init());
    settle();
    // The queue is reached as a child object, so it has to stay in the subscriber's object tree.
    auto *queue = subscribe->findChild<Queue *>();
    QVERIFY(queue);

    // Three messages arrive while the queue's signals are held back; one call takes all.
    queue->blockSignals(true);
    for (const char *body : {"1", "2", "3"})
        broker.route(hostA, exchangeName, Message(QByteArray(body)));
    settle();
    // Signals emitted while blocked are dropped, not postponed, so the subscriber still knows
    // nothing of the three messages.
    queue->blockSignals(false);
    QCOMPARE(queue->count(), 3);

    QSignalSpy received(subscribe.get(), &Subscribe::messageReceived);
    // Calls the slot by its name, which must therefore stay invokable. A handler that took one
    // message per signal would give 1 here instead of 3.
    QVERIFY(QMetaObject::invokeMethod(subscribe.get(), "onNewMessage"));
    QCOMPARE(received.size(), 3);
    QCOMPARE(received.at(0).first().toByteArray(), QByteArray("1"));
    QCOMPARE(received.at(1).first().toByteArray(), QByteArray("2"));
    QCOMPARE(received.at(2).first().toByteArray(), QByteArray("3"));
    // Nothing may remain, as no further signal would announce what is left in the queue.
    QVERIFY(queue->isEmpty());
}

void TestAmqp::subscriberStateQueries()
{
    FakeBroker broker;
    // The queries have to work on a subscriber that was never started.
    Subscribe idle;
    QVERIFY(!idle.isConnected());
    QVERIFY(!idle.isSocketConnected());
    QVERIFY(!idle.isErrored());

    auto subscribe = makeConnection<Subscribe>(broker);
    QVERIFY(subscribe->init());
    settle();
    QVERIFY(subscribe->isConnected());
    QVERIFY(subscribe->isSocketConnected());
    QVERIFY(!subscribe->isErrored());

    auto *queue = subscribe->findChild<Queue *>();
    // The pattern is built from the queue's channel number, so the warning must name the right
    // channel.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QStringLiteral("^Qorm::AMQP - channel %1 closed by the broker: 405").arg(queue->channelNumber())));
    // Closes just the channel and leaves the connection open, which is the case where
    // isConnected() and isSocketConnected() differ.
    broker.closeChannel(broker.transports().first(), queue->channelNumber(), 405, QStringLiteral("RESOURCE_LOCKED"));
    settle();
    QVERIFY(subscribe->isErrored());
    QVERIFY(!subscribe->isConnected());
    QVERIFY(subscribe->isSocketConnected());

    // Making the host unreachable also ends the connection that is open.
    broker.setReachable(hostA, false);
    settle();
    QVERIFY(!subscribe->isSocketConnected());
}

void TestAmqp::reconnectRestoresPublisherAndSubscriber()
{
    FakeBroker broker;
    auto publish = makeConnection<Publish>(broker);
    auto subscribe = makeConnection<Subscribe>(broker);
    QVERIFY(publish->init());
    QVERIFY(subscribe->init());
    settle();
    QVERIFY(publish->exchangeIsOpen());
    QVERIFY(subscribe->isConnected());

    // Announced twice because each call covers one message, and publisher and subscriber each lose
    // a connection of their own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("connection to .* lost"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("connection to .* lost"));
    broker.dropConnections(hostA);
    settle();
    // The first attempt after a loss is made at once.
    QCOMPARE(broker.openConnections(hostA), 2);
    QVERIFY(publish->exchangeIsOpen());
    QVERIFY(subscribe->isConnected());
    // One declaration before the loss and one after it. Both come from the publisher, so the
    // subscriber declares no exchange; likewise the two queues below are both the subscriber's.
    QCOMPARE(broker.exchangeDeclarations.size(), 2);
    QCOMPARE(broker.queueDeclarations.size(), 2);

    // Watches the same subscriber object as before the loss: its users need not connect their
    // signals again.
    QSignalSpy received(subscribe.get(), &Subscribe::messageReceived);
    QVERIFY(publish->sendMessage(QByteArray("after"), QStringLiteral("application/json")));
    settle();
    QCOMPARE(received.size(), 1);
}

void TestAmqp::reconnectBacksOff()
{
    FakeBroker broker;
    broker.setReachable(hostA, false);
    Client client(broker.factory());
    // With a timeout of 0 the client chooses growing delays; reconnectWithTimeout() covers a fixed
    // one.
    client.setAutoReconnect(true, 0);
    // The timer is found by its object name, so renaming it in Client breaks these tests.
    auto *timer = client.findChild<QTimer *>(QStringLiteral("reconnect"));
    QVERIFY(timer);
    ConnectionParameters parameters;
    parameters.host = hostA;

    QSignalSpy failed(&client, &Client::connectionFailed);
    client.connectToHost(parameters);
    // The first retry is immediate. The delay then starts at 250 ms and doubles up to a limit:
    // 4000 would become 8000 but is cut to 5000, and stays there.
    const QList<int> expected {0, 250, 500, 1000, 2000, 4000, 5000, 5000};
    for (int i = 0; i < expected.size(); ++i) {
        // settle() would not do here, since it would fire the timer with interval 0 before it can
        // be inspected.
        deliverReports();
        QCOMPARE(failed.size(), i + 1);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), expected.at(i));
        // The timer is stopped and its slot called by hand, so the 17.75 seconds that the delays
        // add up to are not spent waiting.
        timer->stop();
        QVERIFY(QMetaObject::invokeMethod(&client, "onReconnectTimeout"));
    }
    // The attempt just started is still open, because its failure is only a queued report until
    // the next line delivers it.
    QCOMPARE(client.socketState(), QAbstractSocket::ConnectingState);
    deliverReports();

    // A connection that opens resets the back-off.
    broker.setReachable(hostA, true);
    timer->stop();
    QVERIFY(QMetaObject::invokeMethod(&client, "onReconnectTimeout"));
    deliverReports();
    QVERIFY(client.isConnected());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("connection to .* lost"));
    broker.dropConnections(hostA);
    // settle() does not wait, so the client can only be connected again if the delay has gone back
    // to 0. A delay still at 5000 ms would leave it disconnected.
    settle();
    QVERIFY(client.isConnected());
}

void TestAmqp::reconnectWithTimeout()
{
    FakeBroker broker;
    broker.setReachable(hostA, false);
    Client client(broker.factory());
    client.setAutoReconnect(true, 3000);
    auto *timer = client.findChild<QTimer *>(QStringLiteral("reconnect"));
    ConnectionParameters parameters;
    parameters.host = hostA;
    client.connectToHost(parameters);
    for (int i = 0; i < 3; ++i) {
        deliverReports();
        QVERIFY(timer->isActive());
        // A fixed timeout applies from the first retry on and does not grow.
        QCOMPARE(timer->interval(), 3000);
        timer->stop();
        QVERIFY(QMetaObject::invokeMethod(&client, "onReconnectTimeout"));
    }

    // Without auto-reconnect a failure stays.
    Client once(broker.factory());
    once.connectToHost(parameters);
    settle();
    // Retrying has to be switched on: by default the timer stays idle and the client remains
    // unconnected with its error text.
    QVERIFY(!once.findChild<QTimer *>(QStringLiteral("reconnect"))->isActive());
    QCOMPARE(once.socketState(), QAbstractSocket::UnconnectedState);
    QCOMPARE(once.errorString(), QStringLiteral("connection refused"));
}

void TestAmqp::failedLoginIsRetried()
{
    FakeBroker broker;
    // The broker now accepts one login only, and the publisher is given another password.
    broker.setAcceptedLogin(QStringLiteral("qorm"), QStringLiteral("right"));
    auto publish = makeConnection<Publish>(broker);
    publish->setCredentials(QStringLiteral("qorm"), QStringLiteral("wrong"));
    QVERIFY(publish->init());
    // Stops short of running the timer, so the retry can still be seen pending below.
    deliverReports();
    QVERIFY(!publish->exchangeIsOpen());
    auto *client = publish->findChild<Client *>();
    QCOMPARE(client->errorString(), QStringLiteral("login refused"));
    // A refused login is treated like an unreachable host: the client tries again and does not
    // give up.
    QVERIFY(client->findChild<QTimer *>(QStringLiteral("reconnect"))->isActive());
}

void TestAmqp::unreachableBrokerIsLoggedWithABackOff()
{
    qint64 now = 0;
    // The clock returns the local variable, so the test moves time by assigning to it and nothing
    // has to wait.
    RepeatedMessage::setClockForTesting([&now] { return now; });
    FakeBroker broker;
    broker.setReachable(hostA, false);
    MessageCapture capture;
    const auto lines = [&capture](const char *text) { return capture.debugs().filter(QLatin1String(text)); };
    // As the bus tries: a subscriber made afresh at every check, each retrying on its own.
    const auto tryRound = [&broker](int retries) {
        // The subscriber dies at the end of the round, so the count of failures must be kept
        // outside it, in the shared state of RepeatedMessage.
        auto subscribe = makeConnection<Subscribe>(broker);
        QVERIFY(subscribe->init());
        auto *client = subscribe->findChild<Client *>();
        auto *timer = client->findChild<QTimer *>(QStringLiteral("reconnect"));
        // init() makes the first attempt and every pass one more, so tryRound(5) makes six
        // attempts and three rounds make eighteen.
        for (int retry = 0; retry < retries; ++retry) {
            deliverReports();
            timer->stop();
            QVERIFY(QMetaObject::invokeMethod(client, "onReconnectTimeout"));
        }
        deliverReports();
    };
    const QString refused
        = QStringLiteral("Qorm::AMQP::Client - cannot connect to \"10.0.0.1:5672\" : \"connection refused\"");

    // Eighteen failed attempts within the minute: the first one is written, with its URL.
    for (int round = 0; round < 3; ++round)
        tryRound(5);
    QCOMPARE(lines("connection:").size(), 1);
    QCOMPARE(lines("cannot connect"), QStringList {refused});

    // The first attempt after the minute tells how many there were.
    now = RepeatedMessage::firstBackOffMs;
    // Makes two attempts. The nineteenth is written and counts 18, the 17 held back plus itself;
    // the twentieth is held back again.
    tryRound(1);
    QCOMPARE(lines("connection:").size(), 1);
    QCOMPARE(lines("cannot connect"), (QStringList {refused, refused + " (18 times since last logged)"}));

    // The broker is back: the end of the failures is written, and connections are again.
    broker.setReachable(hostA, true);
    // Drops the earlier lines, so the counts below concern the time after the broker's return.
    capture.clear();
    tryRound(0);
    // The one failure reported here is the twentieth attempt, the only one since the last written
    // line.
    QCOMPARE(lines("connected to"),
        QStringList {"Qorm::AMQP::Client - connected to \"10.0.0.1:5672\" after 1 more failed attempts"});
    // The attempt that ended the failures still had its URL line held back.
    QCOMPARE(lines("connection:").size(), 0);
    // With the failures over, a new connection writes its URL again, but no second "connected to"
    // line, as there was nothing to recover from.
    tryRound(0);
    QCOMPARE(lines("connection:").size(), 1);
    QCOMPARE(lines("connected to").size(), 1);
}

QTEST_GUILESS_MAIN(TestAmqp)
#include "tst_amqp.moc"
