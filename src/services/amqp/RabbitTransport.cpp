#include "services/amqp/RabbitTransport.h"
#include "LibraryLogging.h"
#include "util/thread/ThreadSanitizer.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <amqp.h>
#include <amqp_tcp_socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <cerrno>
#include <linux/sock_diag.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Qorm {
namespace AMQP {

namespace {

// Option bits as AMQP defines them.
const int exchangePassive = 0x01;
const int exchangeDurable = 0x02;
const int exchangeAutoDelete = 0x04;
const int exchangeInternal = 0x08;
const int queuePassive = 0x01;
const int queueDurable = 0x02;
const int queueExclusive = 0x04;
const int queueAutoDelete = 0x08;
const int consumeNoLocal = 0x01;
const int consumeNoAck = 0x02;
const int consumeExclusive = 0x04;
const int publishMandatory = 0x01;
const int publishImmediate = 0x02;

const int frameMax = 131072;
// The largest message body taken from the broker; the bus carries notifications, not media.
const int maxBodyBytes = 16 * 1024 * 1024;
// An idle connection still calls into the library this often, so that it sends its
// heartbeats and notices a broker that has gone silent.
const int idlePollMs = 1000;
const int closeTimeoutSeconds = 1;
// How long destruction waits for a graceful close before it cuts the socket.
const std::chrono::milliseconds stopGrace(2000);
// What the frames around a message's body and the kernel's bookkeeping of the buffers they
// fill may take of a socket's send buffer beyond the body.
const quint64 sendOverheadBytes = 16 * 1024;

struct Command
{
    enum Kind { Open, Close, OpenChannel, CloseChannel, DeclareExchange, DeclareQueue, BindQueue, Consume, Publish };

    Kind kind = Open;
    quint64 generation = 0;
    int channel = 0;
    ConnectionParameters parameters;
    QByteArray name;
    QByteArray type;
    QByteArray exchange;
    QByteArray routingKey;
    int options = 0;
    QVariantHash arguments;
    Message message;
};

struct Event
{
    enum Kind {
        SocketState,
        Opened,
        Failed,
        ChannelOpened,
        ChannelClosed,
        ExchangeDeclared,
        QueueDeclared,
        QueueBound,
        Consuming,
        Delivered
    };

    Kind kind = Opened;
    quint64 generation = 0;
    int channel = 0;
    int code = 0;
    QString text;
    Message message;
};

// A delivery whose content is being read.
struct Incoming
{
    amqp_channel_t channel = 0;
    QString exchange;
    QString routingKey;
    bool headerRead = false;
    quint64 size = 0;
    QByteArray body;
    Message::PropertyHash properties;
};

amqp_bytes_t bytesOf(const QByteArray &data)
{
    amqp_bytes_t bytes;
    bytes.len = size_t(data.size());
    bytes.bytes = const_cast<char *>(data.constData());
    return bytes;
}

QByteArray toByteArray(const amqp_bytes_t &bytes)
{
    if (!bytes.bytes || bytes.len == 0)
        return QByteArray();
    return QByteArray(static_cast<const char *>(bytes.bytes), int(bytes.len));
}

QString toText(const amqp_bytes_t &bytes)
{
    return QString::fromUtf8(toByteArray(bytes));
}

QString statusText(int status)
{
    return QString::fromUtf8(amqp_error_string2(status));
}

// Whether the socket's send buffer takes a message of the given size as it is, so that
// writing it cannot wait for the broker to read.
bool sendBufferTakes(int fd, int bodyBytes)
{
    quint32 memory[SK_MEMINFO_VARS];
    socklen_t length = sizeof memory;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory, &length) != 0
        || length <= SK_MEMINFO_WMEM_QUEUED * sizeof(quint32))
        return false;
    const quint64 needed = 2 * quint64(bodyBytes) + sendOverheadBytes;
    return quint64(memory[SK_MEMINFO_WMEM_QUEUED]) + needed <= quint64(memory[SK_MEMINFO_SNDBUF]);
}

// Texts that the library's structures point into; they live as long as their holder.
class TextStore
{
public:
    amqp_bytes_t keep(const QByteArray &text)
    {
        m_texts.push_back(text);
        return bytesOf(m_texts.back());
    }

private:
    std::deque<QByteArray> m_texts;
};

// A field table made from variants. Integers go out as signed 32- or 64-bit values, the
// kinds every broker reads.
class Table
{
public:
    explicit Table(const QVariantHash &values)
    {
        m_entries.reserve(size_t(values.size()));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            amqp_table_entry_t entry;
            std::memset(&entry, 0, sizeof entry);
            if (!setValue(entry.value, it.value())) {
                qCWarning(lcLibrary) << "Qorm::AMQP - argument of unsupported type left out:" << it.key()
                                     << it.value().typeName();
                continue;
            }
            entry.key = m_texts.keep(it.key().toUtf8());
            m_entries.push_back(entry);
        }
    }

    amqp_table_t table()
    {
        amqp_table_t result;
        result.num_entries = int(m_entries.size());
        result.entries = m_entries.empty() ? nullptr : m_entries.data();
        return result;
    }

private:
    bool setValue(amqp_field_value_t &field, const QVariant &value)
    {
        switch (value.userType()) {
        case QMetaType::Bool:
            field.kind = AMQP_FIELD_KIND_BOOLEAN;
            field.value.boolean = value.toBool() ? 1 : 0;
            return true;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return setInteger(field, value.toLongLong());
        case QMetaType::ULongLong:
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return false;
            return setInteger(field, qint64(value.toULongLong()));
        case QMetaType::Float:
        case QMetaType::Double:
            field.kind = AMQP_FIELD_KIND_F64;
            field.value.f64 = value.toDouble();
            return true;
        case QMetaType::QString:
            field.kind = AMQP_FIELD_KIND_UTF8;
            field.value.bytes = m_texts.keep(value.toString().toUtf8());
            return true;
        case QMetaType::QByteArray:
            field.kind = AMQP_FIELD_KIND_BYTES;
            field.value.bytes = m_texts.keep(value.toByteArray());
            return true;
        default:
            return false;
        }
    }

    static bool setInteger(amqp_field_value_t &field, qint64 number)
    {
        if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max()) {
            field.kind = AMQP_FIELD_KIND_I32;
            field.value.i32 = qint32(number);
        } else {
            field.kind = AMQP_FIELD_KIND_I64;
            field.value.i64 = number;
        }
        return true;
    }

    std::vector<amqp_table_entry_t> m_entries;
    TextStore m_texts;
};

// The text properties and where the library keeps them.
struct TextProperty
{
    Message::Property property;
    amqp_flags_t flag;
    amqp_bytes_t amqp_basic_properties_t::*field;
};

const TextProperty textProperties[] = {
    {Message::ContentType, AMQP_BASIC_CONTENT_TYPE_FLAG, &amqp_basic_properties_t::content_type},
    {Message::ContentEncoding, AMQP_BASIC_CONTENT_ENCODING_FLAG, &amqp_basic_properties_t::content_encoding},
    {Message::CorrelationId, AMQP_BASIC_CORRELATION_ID_FLAG, &amqp_basic_properties_t::correlation_id},
    {Message::ReplyTo, AMQP_BASIC_REPLY_TO_FLAG, &amqp_basic_properties_t::reply_to},
    {Message::Expiration, AMQP_BASIC_EXPIRATION_FLAG, &amqp_basic_properties_t::expiration},
    {Message::MessageId, AMQP_BASIC_MESSAGE_ID_FLAG, &amqp_basic_properties_t::message_id},
    {Message::Type, AMQP_BASIC_TYPE_FLAG, &amqp_basic_properties_t::type},
    {Message::UserId, AMQP_BASIC_USER_ID_FLAG, &amqp_basic_properties_t::user_id},
    {Message::AppId, AMQP_BASIC_APP_ID_FLAG, &amqp_basic_properties_t::app_id},
    {Message::ClusterId, AMQP_BASIC_CLUSTER_ID_FLAG, &amqp_basic_properties_t::cluster_id},
};

// The basic properties of an outgoing message. Headers are not carried.
class Properties
{
public:
    explicit Properties(const Message::PropertyHash &values)
    {
        std::memset(&m_properties, 0, sizeof m_properties);
        for (const TextProperty &text : textProperties) {
            const auto it = values.constFind(text.property);
            if (it == values.constEnd())
                continue;
            m_properties._flags |= text.flag;
            m_properties.*text.field = m_texts.keep(it.value().toString().toUtf8());
        }
        if (values.contains(Message::DeliveryMode)) {
            m_properties._flags |= AMQP_BASIC_DELIVERY_MODE_FLAG;
            m_properties.delivery_mode = uint8_t(values.value(Message::DeliveryMode).toUInt());
        }
        if (values.contains(Message::Priority)) {
            m_properties._flags |= AMQP_BASIC_PRIORITY_FLAG;
            m_properties.priority = uint8_t(values.value(Message::Priority).toUInt());
        }
        if (values.contains(Message::Timestamp)) {
            m_properties._flags |= AMQP_BASIC_TIMESTAMP_FLAG;
            m_properties.timestamp = values.value(Message::Timestamp).toULongLong();
        }
    }

    const amqp_basic_properties_t *get() const { return &m_properties; }

private:
    amqp_basic_properties_t m_properties;
    TextStore m_texts;
};

} // namespace

Message::PropertyHash receivedProperties(const amqp_basic_properties_t &properties)
{
    Message::PropertyHash result;
    for (const TextProperty &text : textProperties) {
        if (properties._flags & text.flag)
            result.insert(text.property, toText(properties.*text.field));
    }
    if (properties._flags & AMQP_BASIC_DELIVERY_MODE_FLAG)
        result.insert(Message::DeliveryMode, uint(properties.delivery_mode));
    if (properties._flags & AMQP_BASIC_PRIORITY_FLAG)
        result.insert(Message::Priority, uint(properties.priority));
    if (properties._flags & AMQP_BASIC_TIMESTAMP_FLAG)
        result.insert(Message::Timestamp, quint64(properties.timestamp));
    return result;
}

class RabbitTransport::Impl
{
public:
    explicit Impl(RabbitTransport *owner)
        : q(owner)
    {
        m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_wakeFd < 0)
            qCWarning(lcLibrary) << "Qorm::AMQP - cannot make the wake-up descriptor:" << std::strerror(errno);
    }

    ~Impl()
    {
        stopListening();
        if (m_thread.joinable()) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_stopping = true;
            lock.unlock();
            wake();
            lock.lock();
            // A broker that does not answer the goodbye gets its socket cut.
            if (!m_finishedCondition.wait_for(lock, stopGrace, [this] { return m_finished; }) && m_socketFd >= 0)
                ::shutdown(m_socketFd, SHUT_RDWR);
            lock.unlock();
            m_thread.join();
        }
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
    }

    // Owner's thread.
    void enqueue(Command &&command)
    {
        if (m_wakeFd < 0)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.push_back(std::move(command));
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        wake();
    }

    // Owner's thread. Writes the message at once when the worker is idle, nothing asked for
    // before it waits and the socket takes it without waiting; false leaves it to the worker.
    // A hop to the worker would add a thread's wake-up to every message's way to the broker.
    bool publishAtOnce(const Command &command)
    {
        std::unique_lock<std::mutex> connectionLock(m_connectionMutex, std::try_to_lock);
        if (!connectionLock.owns_lock())
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping || !m_commands.empty())
                return false;
        }
        if (!m_connection || command.generation != m_generation || !m_openChannels.count(command.channel)
            || !sendBufferTakes(amqp_get_sockfd(m_connection), command.message.payload().size()))
            return false;
        publishNow(command);
        // The library reads while it publishes when the broker's heartbeat is overdue: what it
        // read is the worker's to handle, and a connection that failed its socket to drop.
        if (!m_connection || amqp_frames_enqueued(m_connection) || amqp_data_in_buffer(m_connection))
            wake();
        return true;
    }

    void dispatch(const Event &event)
    {
        if (event.generation != generation)
            return;
        if (event.kind == Event::Opened) {
            open = true;
            startListening(event.code);
        } else if (event.kind == Event::Failed) {
            open = false;
            stopListening();
        } else if (event.kind != Event::SocketState && m_notifier && !m_notifier->isEnabled()) {
            m_notifier->setEnabled(true);
            m_ownerListens = true;
            wake();
        }
        TransportListener *listener = q->listener();
        if (!listener)
            return;
        switch (event.kind) {
        case Event::SocketState:
            listener->transportSocketState(QAbstractSocket::SocketState(event.code));
            break;
        case Event::Opened:
            listener->transportOpened();
            break;
        case Event::Failed:
            listener->transportFailed(event.text);
            break;
        case Event::ChannelOpened:
            listener->transportChannelOpened(event.channel);
            break;
        case Event::ChannelClosed:
            listener->transportChannelClosed(event.channel, event.code, event.text);
            break;
        case Event::ExchangeDeclared:
            listener->transportExchangeDeclared(event.channel);
            break;
        case Event::QueueDeclared:
            listener->transportQueueDeclared(event.channel, event.text);
            break;
        case Event::QueueBound:
            listener->transportQueueBound(event.channel);
            break;
        case Event::Consuming:
            listener->transportConsuming(event.channel, event.text);
            break;
        case Event::Delivered:
            listener->transportDelivered(event.channel, event.message);
            break;
        }
    }

    // Owner's thread. While a connection is open the owner's event loop watches its socket and
    // reads what comes itself, so that a delivery reaches the listener without waking the
    // worker first; the worker then waits for commands only, and reads when it runs them and
    // when the connection has been idle.
    void startListening(int fd)
    {
        stopListening();
        if (fd < 0)
            return;
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &context);
        QObject::connect(m_notifier, &QSocketNotifier::activated, &context, [this] { readAtOnce(); });
        m_ownerListens = true;
        // It may be waiting on the socket still.
        wake();
    }

    // Later, not at once: the notifier may be the one telling of input right now.
    void stopListening()
    {
        m_ownerListens = false;
        if (!m_notifier)
            return;
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }

    RabbitTransport *q;
    // Receives the worker's events in the owner's thread; pending ones die with it.
    QObject context;
    quint64 generation = 0;
    bool open = false;

private:
    // Owner's thread: what came, unless the worker has the connection. What is read goes to the
    // listener at once unless the worker's reports still wait to be delivered.
    void readAtOnce()
    {
        std::vector<Event> taken;
        bool behindQueued = false;
        {
            std::unique_lock<std::mutex> connectionLock(m_connectionMutex, std::try_to_lock);
            if (!connectionLock.owns_lock()) {
                // The input is the worker's to read then; the notifier would only tell of it
                // again and again until the worker is done. The owner listens again once it
                // hears from the worker.
                if (m_notifier)
                    m_notifier->setEnabled(false);
                m_ownerListens = false;
                wake();
                return;
            }
            if (!m_connection) {
                // Failed: the event that says so is on its way.
                if (m_notifier)
                    m_notifier->setEnabled(false);
                return;
            }
            m_taken = &taken;
            serviceInput(false);
            m_taken = nullptr;
            if (!m_connection)
                wake();
            // Read while the connection is held, so that no report of the worker's can come
            // between.
            behindQueued = m_queuedEvents > 0;
        }
        if (behindQueued) {
            for (const Event &event : taken)
                queue(event);
            return;
        }
        // A listener may end the transport.
        const QPointer<QObject> alive(&context);
        for (const Event &event : taken) {
            if (!alive)
                return;
            dispatch(event);
        }
    }

    void wake()
    {
        const quint64 one = 1;
        if (::write(m_wakeFd, &one, sizeof one) < 0 && errno != EAGAIN)
            qCWarning(lcLibrary) << "Qorm::AMQP - cannot wake the connection thread:" << std::strerror(errno);
    }

    // Worker thread from here on.
    void drainWake()
    {
        quint64 count;
        while (::read(m_wakeFd, &count, sizeof count) > 0) { }
    }

    bool stopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopping;
    }

    // Worker thread, or the owner's while it holds the connection.
    void post(Event::Kind kind, int channel = 0, int code = 0, const QString &text = QString(),
        const Message &message = Message())
    {
        Event event;
        event.kind = kind;
        event.generation = m_generation;
        event.channel = channel;
        event.code = code;
        event.text = text;
        event.message = message;
        if (m_taken)
            m_taken->push_back(std::move(event));
        else
            queue(event);
    }

    void queue(const Event &event)
    {
        ++m_queuedEvents;
        QMetaObject::invokeMethod(&context, Thread::queued([this, event] {
            --m_queuedEvents;
            dispatch(event);
        }),
            Qt::QueuedConnection);
    }

    // The connection is held while commands run and input is read, and let go only while
    // waiting for more.
    void run()
    {
        bool idle = false;
        for (;;) {
            int socket = -1;
            bool connected = false;
            {
                std::lock_guard<std::mutex> connectionLock(m_connectionMutex);
                if (idle && m_connection)
                    serviceInput(true);
                if (!runCommands())
                    break;
                if (m_connection)
                    serviceInput(false);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (m_stopping)
                        break;
                    if (!m_commands.empty()) {
                        idle = false;
                        continue;
                    }
                }
                if (m_connection)
                    socket = m_ownerListens ? -1 : amqp_get_sockfd(m_connection);
                connected = m_connection != nullptr;
            }
            idle = !waitForWork(socket, connected);
        }
        {
            std::lock_guard<std::mutex> connectionLock(m_connectionMutex);
            closeConnection(true);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_finishedCondition.notify_all();
    }

    // Carries out the commands asked for so far; false when the transport is stopping.
    bool runCommands()
    {
        std::deque<Command> batch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return false;
            batch.swap(m_commands);
        }
        for (Command &command : batch) {
            if (stopping())
                return false;
            execute(command);
        }
        return !stopping();
    }

    // Until a command comes or the socket, when given, has input; false when an open
    // connection stayed idle for idlePollMs.
    bool waitForWork(int socket, bool connected)
    {
        pollfd fds[2];
        int count = 0;
        fds[count++] = {m_wakeFd, POLLIN, 0};
        if (socket >= 0)
            fds[count++] = {socket, POLLIN, 0};
        const int ready = ::poll(fds, nfds_t(count), connected ? idlePollMs : -1);
        if (ready > 0 && (fds[0].revents & POLLIN))
            drainWake();
        return ready != 0 || !connected;
    }

    void execute(Command &command)
    {
        if (command.kind == Command::Open) {
            openConnection(command);
            return;
        }
        if (command.kind == Command::Close) {
            closeConnection(true);
            return;
        }
        // Work for a connection that is gone or was replaced is dropped, and so is work for a
        // channel that is not open: the broker would end the connection for it.
        if (!m_connection || command.generation != m_generation)
            return;
        const amqp_channel_t channel = amqp_channel_t(command.channel);
        if (command.kind != Command::OpenChannel && !m_openChannels.count(command.channel))
            return;
        switch (command.kind) {
        case Command::OpenChannel:
            if (m_openChannels.count(command.channel))
                break;
            amqp_channel_open(m_connection, channel);
            if (checkReply(amqp_get_rpc_reply(m_connection), command.channel)) {
                m_openChannels.insert(command.channel);
                post(Event::ChannelOpened, command.channel);
            }
            break;
        case Command::CloseChannel:
            m_openChannels.erase(command.channel);
            amqp_channel_close(m_connection, channel, AMQP_REPLY_SUCCESS);
            checkReply(amqp_get_rpc_reply(m_connection), command.channel);
            break;
        case Command::DeclareExchange: {
            Table arguments(command.arguments);
            const int o = command.options;
            amqp_exchange_declare(m_connection, channel, bytesOf(command.name), bytesOf(command.type),
                (o & exchangePassive) ? 1 : 0, (o & exchangeDurable) ? 1 : 0, (o & exchangeAutoDelete) ? 1 : 0,
                (o & exchangeInternal) ? 1 : 0, arguments.table());
            if (checkReply(amqp_get_rpc_reply(m_connection), command.channel))
                post(Event::ExchangeDeclared, command.channel);
            break;
        }
        case Command::DeclareQueue: {
            Table arguments(command.arguments);
            const int o = command.options;
            amqp_queue_declare_ok_t *ok = amqp_queue_declare(m_connection, channel, bytesOf(command.name),
                (o & queuePassive) ? 1 : 0, (o & queueDurable) ? 1 : 0, (o & queueExclusive) ? 1 : 0,
                (o & queueAutoDelete) ? 1 : 0, arguments.table());
            if (checkReply(amqp_get_rpc_reply(m_connection), command.channel) && ok)
                post(Event::QueueDeclared, command.channel, 0, toText(ok->queue));
            break;
        }
        case Command::BindQueue:
            amqp_queue_bind(m_connection, channel, bytesOf(command.name), bytesOf(command.exchange),
                bytesOf(command.routingKey), amqp_empty_table);
            if (checkReply(amqp_get_rpc_reply(m_connection), command.channel))
                post(Event::QueueBound, command.channel);
            break;
        case Command::Consume: {
            const int o = command.options;
            amqp_basic_consume_ok_t *ok = amqp_basic_consume(m_connection, channel, bytesOf(command.name),
                amqp_empty_bytes, (o & consumeNoLocal) ? 1 : 0, (o & consumeNoAck) ? 1 : 0,
                (o & consumeExclusive) ? 1 : 0, amqp_empty_table);
            if (checkReply(amqp_get_rpc_reply(m_connection), command.channel) && ok)
                post(Event::Consuming, command.channel, 0, toText(ok->consumer_tag));
            break;
        }
        case Command::Publish:
            publishNow(command);
            break;
        case Command::Open:
        case Command::Close:
            break;
        }
    }

    void publishNow(const Command &command)
    {
        const Properties properties(command.message.properties());
        const int o = command.options;
        const int status = amqp_basic_publish(m_connection, amqp_channel_t(command.channel), bytesOf(command.exchange),
            bytesOf(command.routingKey), (o & publishMandatory) ? 1 : 0, (o & publishImmediate) ? 1 : 0,
            properties.get(), bytesOf(command.message.payload()));
        if (status != AMQP_STATUS_OK)
            fail(QStringLiteral("publishing failed: %1").arg(statusText(status)));
    }

    void openConnection(const Command &command)
    {
        closeConnection(true);
        m_generation = command.generation;
        const ConnectionParameters &parameters = command.parameters;
        post(Event::SocketState, 0, QAbstractSocket::ConnectingState);

        QString error;
        const int fd = connectSocket(parameters, &error);
        if (fd < 0) {
            post(Event::SocketState, 0, QAbstractSocket::UnconnectedState);
            post(Event::Failed, 0, 0, error);
            return;
        }
        amqp_connection_state_t connection = amqp_new_connection();
        amqp_socket_t *socket = connection ? amqp_tcp_socket_new(connection) : nullptr;
        if (!socket) {
            ::close(fd);
            if (connection)
                amqp_destroy_connection(connection);
            post(Event::SocketState, 0, QAbstractSocket::UnconnectedState);
            post(Event::Failed, 0, 0, QStringLiteral("out of memory"));
            return;
        }
        // The library owns the socket from here on and closes it with the connection.
        amqp_tcp_socket_set_sockfd(socket, fd);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_socketFd = fd;
        }
        m_connection = connection;
        post(Event::SocketState, 0, QAbstractSocket::ConnectedState);

        timeval handshake;
        handshake.tv_sec = parameters.connectTimeoutMs / 1000;
        handshake.tv_usec = (parameters.connectTimeoutMs % 1000) * 1000;
        amqp_set_handshake_timeout(m_connection, &handshake);

        const QByteArray virtualHost = parameters.virtualHost.toUtf8();
        const QByteArray user = parameters.userName.toUtf8();
        const QByteArray password = parameters.password.toUtf8();
        const amqp_rpc_reply_t reply = amqp_login(m_connection, virtualHost.constData(), 0, frameMax,
            parameters.heartbeatSeconds, AMQP_SASL_METHOD_PLAIN, user.constData(), password.constData());
        if (reply.reply_type != AMQP_RESPONSE_NORMAL) {
            fail(QStringLiteral("login as %1 failed: %2").arg(parameters.userName, replyText(reply)));
            return;
        }
        post(Event::Opened, 0, fd);
    }

    // A connected, non-blocking TCP socket, or -1 with the reason in error.
    int connectSocket(const ConnectionParameters &parameters, QString *error)
    {
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo *addresses = nullptr;
        const QByteArray host = parameters.host.toUtf8();
        const QByteArray port = QByteArray::number(parameters.port);
        const int resolved = ::getaddrinfo(host.constData(), port.constData(), &hints, &addresses);
        if (resolved != 0) {
            *error = QStringLiteral("cannot resolve \"%1\": %2")
                         .arg(parameters.host, QString::fromLocal8Bit(::gai_strerror(resolved)));
            return -1;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(parameters.connectTimeoutMs);
        int fd = -1;
        int lastError = 0;
        for (addrinfo *address = addresses; address; address = address->ai_next) {
            fd = ::socket(
                address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
            if (fd < 0) {
                lastError = errno;
                continue;
            }
            if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0)
                break;
            lastError = errno == EINPROGRESS ? waitConnected(fd, deadline) : errno;
            if (lastError == 0)
                break;
            ::close(fd);
            fd = -1;
            if (lastError == ECANCELED)
                break;
        }
        ::freeaddrinfo(addresses);
        if (fd < 0) {
            *error = QStringLiteral("cannot connect to %1:%2: %3")
                         .arg(parameters.host)
                         .arg(parameters.port)
                         .arg(QString::fromLocal8Bit(std::strerror(lastError)));
            return -1;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        return fd;
    }

    // 0 once connected, else the error; a stop request cancels the wait.
    int waitConnected(int fd, std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return ETIMEDOUT;
            pollfd fds[2] = {{fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
            const int ready = ::poll(fds, 2, int(left.count()));
            if (ready < 0 && errno != EINTR)
                return errno;
            if (fds[1].revents & POLLIN) {
                drainWake();
                if (stopping())
                    return ECANCELED;
            }
            if (fds[0].revents) {
                int socketError = 0;
                socklen_t length = sizeof socketError;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length) < 0)
                    return errno;
                return socketError;
            }
        }
    }

    void closeConnection(bool graceful)
    {
        if (!m_connection)
            return;
        if (graceful) {
            timeval timeout = {closeTimeoutSeconds, 0};
            amqp_set_rpc_timeout(m_connection, &timeout);
            amqp_connection_close(m_connection, AMQP_REPLY_SUCCESS);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_socketFd = -1;
        }
        amqp_destroy_connection(m_connection);
        m_connection = nullptr;
        m_openChannels.clear();
        m_incoming.reset();
    }

    void fail(const QString &reason)
    {
        closeConnection(false);
        post(Event::SocketState, 0, QAbstractSocket::UnconnectedState);
        post(Event::Failed, 0, 0, reason);
    }

    QString replyText(const amqp_rpc_reply_t &reply) const
    {
        switch (reply.reply_type) {
        case AMQP_RESPONSE_NORMAL:
            return QString();
        case AMQP_RESPONSE_NONE:
            return QStringLiteral("no reply");
        case AMQP_RESPONSE_LIBRARY_EXCEPTION:
            return statusText(reply.library_error);
        case AMQP_RESPONSE_SERVER_EXCEPTION:
            if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
                const auto *close = static_cast<const amqp_connection_close_t *>(reply.reply.decoded);
                return QStringLiteral("%1 %2").arg(close->reply_code).arg(toText(close->reply_text));
            }
            if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
                const auto *close = static_cast<const amqp_channel_close_t *>(reply.reply.decoded);
                return QStringLiteral("%1 %2").arg(close->reply_code).arg(toText(close->reply_text));
            }
            return QStringLiteral("unexpected reply %1").arg(reply.reply.id);
        }
        return QString();
    }

    // True for a normal reply. A channel the broker closed is reported; anything else ends
    // the connection.
    bool checkReply(const amqp_rpc_reply_t &reply, int channel)
    {
        if (reply.reply_type == AMQP_RESPONSE_NORMAL)
            return true;
        if (reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION && reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
            const auto *close = static_cast<const amqp_channel_close_t *>(reply.reply.decoded);
            channelClosedByBroker(channel, close->reply_code, toText(close->reply_text));
            return false;
        }
        if (reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION && reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
            const QString text = replyText(reply);
            amqp_connection_close_ok_t ok;
            amqp_send_method(m_connection, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
            fail(QStringLiteral("closed by the broker: %1").arg(text));
            return false;
        }
        fail(replyText(reply));
        return false;
    }

    void channelClosedByBroker(int channel, int code, const QString &text)
    {
        m_openChannels.erase(channel);
        amqp_channel_close_ok_t ok;
        amqp_send_method(m_connection, amqp_channel_t(channel), AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
        post(Event::ChannelClosed, channel, code, text);
    }

    // Handles whatever the broker has sent, without waiting for more; when idle, waits a moment
    // so that the library can tell a silent broker by its missing heartbeats.
    void serviceInput(bool idle)
    {
        timeval wait = {0, idle ? 1000 : 0};
        while (m_connection) {
            amqp_frame_t frame;
            const int status = amqp_simple_wait_frame_noblock(m_connection, &frame, &wait);
            if (status == AMQP_STATUS_TIMEOUT)
                return;
            if (status != AMQP_STATUS_OK) {
                fail(m_incoming ? QStringLiteral("cannot read a delivered message: %1").arg(statusText(status))
                                : statusText(status));
                return;
            }
            handleFrame(frame);
            if (m_connection)
                amqp_maybe_release_buffers(m_connection);
            wait = {0, 0};
        }
    }

    // A frame of the content of the delivery being read: its header frame, then body frames that
    // add up to exactly the size the header gives. The size is the broker's word, so it is
    // checked before anything is kept: the library's own reader would allocate whatever it says
    // at once. A broker writes a message's frames together, so a frame of another channel
    // among them ends the reading. False with the reason when the content is not sound.
    bool takeContent(const amqp_frame_t &frame, QString &problem)
    {
        Incoming &incoming = *m_incoming;
        if (frame.channel != incoming.channel) {
            problem = QStringLiteral("a frame of channel %1 inside a message on channel %2")
                          .arg(frame.channel)
                          .arg(incoming.channel);
            return false;
        }
        if (!incoming.headerRead) {
            if (frame.frame_type != AMQP_FRAME_HEADER || frame.payload.properties.class_id != AMQP_BASIC_CLASS) {
                problem = QStringLiteral("no content header after the delivery");
                return false;
            }
            incoming.size = frame.payload.properties.body_size;
            if (incoming.size > quint64(maxBodyBytes)) {
                problem = QStringLiteral("a body of %1 bytes is more than a message may have").arg(incoming.size);
                return false;
            }
            incoming.properties
                = receivedProperties(*static_cast<const amqp_basic_properties_t *>(frame.payload.properties.decoded));
            incoming.body.reserve(int(incoming.size));
            incoming.headerRead = true;
        } else {
            if (frame.frame_type != AMQP_FRAME_BODY) {
                problem
                    = QStringLiteral("the body ends after %1 of %2 bytes").arg(incoming.body.size()).arg(incoming.size);
                return false;
            }
            const amqp_bytes_t &fragment = frame.payload.body_fragment;
            if (fragment.len > incoming.size - quint64(incoming.body.size())) {
                problem = QStringLiteral("more body than the %1 bytes announced").arg(incoming.size);
                return false;
            }
            if (fragment.len > 0)
                incoming.body.append(static_cast<const char *>(fragment.bytes), int(fragment.len));
        }
        if (quint64(incoming.body.size()) == incoming.size) {
            Message message(incoming.body, incoming.properties);
            message.setExchangeName(incoming.exchange);
            message.setRoutingKey(incoming.routingKey);
            const int channel = incoming.channel;
            m_incoming.reset();
            post(Event::Delivered, channel, 0, QString(), message);
        }
        return true;
    }

    void handleFrame(const amqp_frame_t &frame)
    {
        if (m_incoming) {
            QString problem;
            if (!takeContent(frame, problem))
                fail(QStringLiteral("cannot read a delivered message: %1").arg(problem));
            return;
        }
        if (frame.frame_type != AMQP_FRAME_METHOD)
            return;
        switch (frame.payload.method.id) {
        case AMQP_BASIC_DELIVER_METHOD: {
            const auto *deliver = static_cast<const amqp_basic_deliver_t *>(frame.payload.method.decoded);
            m_incoming.emplace();
            m_incoming->channel = frame.channel;
            m_incoming->exchange = toText(deliver->exchange);
            m_incoming->routingKey = toText(deliver->routing_key);
            break;
        }
        case AMQP_CHANNEL_CLOSE_METHOD: {
            const auto *close = static_cast<const amqp_channel_close_t *>(frame.payload.method.decoded);
            channelClosedByBroker(frame.channel, close->reply_code, toText(close->reply_text));
            break;
        }
        case AMQP_CONNECTION_CLOSE_METHOD: {
            const auto *close = static_cast<const amqp_connection_close_t *>(frame.payload.method.decoded);
            const QString text = QStringLiteral("%1 %2").arg(close->reply_code).arg(toText(close->reply_text));
            amqp_connection_close_ok_t ok;
            amqp_send_method(m_connection, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
            fail(QStringLiteral("closed by the broker: %1").arg(text));
            break;
        }
        default:
            break;
        }
    }

    // Guards the commands and the stop; taken after the connection's lock by who holds both.
    std::mutex m_mutex;
    std::condition_variable m_finishedCondition;
    std::deque<Command> m_commands;
    bool m_stopping = false;
    bool m_finished = false;
    int m_socketFd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;

    // Held by the worker while it uses the connection, and by the owner's thread while it
    // publishes itself.
    std::mutex m_connectionMutex;
    amqp_connection_state_t m_connection = nullptr;
    quint64 m_generation = 0;
    std::set<int> m_openChannels;
    // The delivery whose content is still to come.
    std::optional<Incoming> m_incoming;

    // Owner's thread: the watch on the open connection's socket, a child of the context.
    QSocketNotifier *m_notifier = nullptr;
    // Set while the owner watches: the worker then leaves the socket to it.
    std::atomic<bool> m_ownerListens {false};
    // Reports of the worker's still to be delivered in the owner's thread.
    std::atomic<int> m_queuedEvents {0};
    // Where the owner's reading collects its reports.
    std::vector<Event> *m_taken = nullptr;
};

RabbitTransport::RabbitTransport()
    : d(std::make_unique<Impl>(this))
{
}

RabbitTransport::~RabbitTransport() = default;

void RabbitTransport::open(const ConnectionParameters &parameters)
{
    ++d->generation;
    d->open = false;
    d->stopListening();
    Command command;
    command.kind = Command::Open;
    command.generation = d->generation;
    command.parameters = parameters;
    d->enqueue(std::move(command));
}

void RabbitTransport::close()
{
    ++d->generation;
    d->open = false;
    d->stopListening();
    Command command;
    command.kind = Command::Close;
    command.generation = d->generation;
    d->enqueue(std::move(command));
}

namespace {

Command channelCommand(Command::Kind kind, quint64 generation, int channel)
{
    Command command;
    command.kind = kind;
    command.generation = generation;
    command.channel = channel;
    return command;
}

} // namespace

void RabbitTransport::openChannel(int channel)
{
    if (d->open)
        d->enqueue(channelCommand(Command::OpenChannel, d->generation, channel));
}

void RabbitTransport::closeChannel(int channel)
{
    if (d->open)
        d->enqueue(channelCommand(Command::CloseChannel, d->generation, channel));
}

void RabbitTransport::declareExchange(
    int channel, const QString &name, const QString &type, int options, const QVariantHash &arguments)
{
    if (!d->open)
        return;
    Command command = channelCommand(Command::DeclareExchange, d->generation, channel);
    command.name = name.toUtf8();
    command.type = type.toUtf8();
    command.options = options;
    command.arguments = arguments;
    d->enqueue(std::move(command));
}

void RabbitTransport::declareQueue(int channel, const QString &name, int options, const QVariantHash &arguments)
{
    if (!d->open)
        return;
    Command command = channelCommand(Command::DeclareQueue, d->generation, channel);
    command.name = name.toUtf8();
    command.options = options;
    command.arguments = arguments;
    d->enqueue(std::move(command));
}

void RabbitTransport::bindQueue(int channel, const QString &queue, const QString &exchange, const QString &routingKey)
{
    if (!d->open)
        return;
    Command command = channelCommand(Command::BindQueue, d->generation, channel);
    command.name = queue.toUtf8();
    command.exchange = exchange.toUtf8();
    command.routingKey = routingKey.toUtf8();
    d->enqueue(std::move(command));
}

void RabbitTransport::consume(int channel, const QString &queue, int options)
{
    if (!d->open)
        return;
    Command command = channelCommand(Command::Consume, d->generation, channel);
    command.name = queue.toUtf8();
    command.options = options;
    d->enqueue(std::move(command));
}

bool RabbitTransport::publish(
    int channel, const QString &exchange, const QString &routingKey, const Message &message, int options)
{
    if (!d->open)
        return false;
    Command command = channelCommand(Command::Publish, d->generation, channel);
    command.exchange = exchange.toUtf8();
    command.routingKey = routingKey.toUtf8();
    command.message = message;
    command.options = options;
    if (!d->publishAtOnce(command))
        d->enqueue(std::move(command));
    return true;
}

} // namespace AMQP
} // namespace Qorm
