/*
 * Gives a capture channel's configuration its base behaviour as a public object over a private
 * one. Getters read the private object and fall back to -1, null or empty values when there is
 * none; setters store the new value first and then report it through one signal that carries the
 * field's code. The private object listens to the admin server's login and to the current managed
 * server's connection, through virtual slots that do nothing here. shutdown() has to run before
 * destruction, since it gives the channel back and sets the flag that the private destructor
 * checks.
 */
#include "ingest/capture/ChannelConfiguration.h"

#include "LibraryLogging.h"

#include "ingest/capture/ChannelConfigurationPrivate.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/ManagedServer.h"

#include <QAtomicInt>
#include <QDebug>

namespace Channel {

namespace {

QAtomicInt privatesAlive;

// The leading 2 is the mark that SIGNAL() puts before a signature; the text form of connect()
// needs it. Qt normalises the spaces when it looks the signal up.
const char changedSignal[] = "2configurationChanged( Channel::Configuration::Field )";

// Runs during static initialisation, so the type is known by name before a queued connection has
// to copy a Field.
const int registered = qRegisterMetaType<Channel::Configuration::Field>("Channel::Configuration::Field");

} // namespace

QString fieldName(Configuration::Field field)
{
    switch (field) {
    case Configuration::VALID:
        return QStringLiteral("VALID");
    case Configuration::SERVER:
        return QStringLiteral("SERVER");
    case Configuration::SERVER_CONNECTION:
        return QStringLiteral("SERVER_CONNECTION");
    case Configuration::INGEST_SOURCE:
        return QStringLiteral("INGEST_SOURCE");
    case Configuration::OUTPUT_FORMAT:
        return QStringLiteral("OUTPUT_FORMAT");
    case Configuration::MOUNT_POINT:
        return QStringLiteral("MOUNT_POINT");
    case Configuration::ACTIVE:
        return QStringLiteral("ACTIVE");
    case Configuration::CONTROL_STATE:
        return QStringLiteral("CONTROL_STATE");
    case Configuration::CAN_RECORD:
        return QStringLiteral("CAN_RECORD");
    case Configuration::JOBS:
        return QStringLiteral("JOBS");
    case Configuration::CROP:
        return QStringLiteral("CROP");
    case Configuration::DUMMY:
        return QStringLiteral("DUMMY");
    default:
        // CLIP_NAME and ROUTER_SOURCES have never had a name of their own in the logs.
        return QStringLiteral("UNKNOWN");
    }
}

QDebug operator<<(QDebug debug, Configuration::Field field)
{
    // Restores the stream's settings on return, so noquote() does not leak into what the caller
    // prints next.
    QDebugStateSaver saver(debug);
    debug.noquote() << fieldName(field);
    return debug;
}

// ---- ConfigurationPrivate

ConfigurationPrivate::ConfigurationPrivate(Configuration *configuration)
    : ImplPrivate(configuration)
{
    // Connected through a pointer to a virtual slot, so an override in a derived class is what
    // runs.
    connect(
        Admin::Server::instance(), &Admin::Server::loggedInChanged, this, &ConfigurationPrivate::onAdminServerChanged);
    // The fetch returns the count before the change, hence the added one: the first object logs 1.
    qCDebug(lcLibrary) << "ConfigurationPrivate::CTOR" << this << (privatesAlive.fetchAndAddOrdered(1) + 1);
}

ConfigurationPrivate::~ConfigurationPrivate()
{
    // Only warns, because a virtual shutdown() called from a destructor would no longer reach a
    // derived override.
    if (!isShutdown)
        qCWarning(lcLibrary) << "ConfigurationPrivate::DTOR@: hasn't been shutdown properly";
    qCDebug(lcLibrary) << "ConfigurationPrivate::DTOR" << this << (privatesAlive.fetchAndSubOrdered(1) - 1);
}

void ConfigurationPrivate::shutdown()
{
    // Set before the release, so whatever looks at the flag meanwhile already finds the channel
    // closed.
    isShutdown = true;
    releaseChannel();
}

bool ConfigurationPrivate::acquireChannel()
{
    return Admin::Server::instance()->acquire(channelID);
}

// The result says whether a request was sent, not whether the server carried it out.
bool ConfigurationPrivate::releaseChannel()
{
    // The session answers nothing: it warns itself when the server cannot be asked.
    Admin::Server *admin = Admin::Server::instance();
    if (!admin->connected())
        return false;
    // Sent without waiting: the answer tells nothing the channel needs.
    admin->releaseAsync(channelID);
    return true;
}

// Moves the connectionChanged subscription along with the pointer, so the slot hears one server at
// a time. Null is accepted and leaves the channel without a server.
void ConfigurationPrivate::setManagedServer(ManagedServer *server)
{
    if (server == managedServer.data())
        return;
    if (managedServer)
        disconnect(managedServer, &ManagedServer::connectionChanged, this,
            &ConfigurationPrivate::onManagedServerConnectionChanged);
    managedServer = server;
    if (managedServer)
        connect(managedServer, &ManagedServer::connectionChanged, this,
            &ConfigurationPrivate::onManagedServerConnectionChanged);
    emitValueChanged(Configuration::SERVER);
}

// Listeners on the same thread run inside this call, so the field must hold its new value before
// it is made.
void ConfigurationPrivate::emitValueChanged(Configuration::Field field)
{
    emit configuration()->configurationChanged(field);
}

void ConfigurationPrivate::onORLServerChanged(bool) { }

void ConfigurationPrivate::onAdminServerChanged(bool) { }

void ConfigurationPrivate::onManagedServerConnectionChanged(bool) { }

// ---- Configuration

Configuration::Configuration(ConfigurationPrivate *d, int channelID, int userChannelID, QObject *parent)
    : HasImpl(d, parent)
{
    // Without a private object the ids are dropped, and the getters answer -1.
    if (d) {
        d->channelID = channelID;
        d->userChannelID = userChannelID;
    }
}

Configuration::~Configuration()
{
    // This base never deletes its private object: the configuration that was given it does.
    delete impl;
    // The private object was deleted just above; with the pointer cleared, channelD() gives null
    // for the rest of the destruction.
    impl = nullptr;
}

ConfigurationPrivate *Configuration::channelD() const
{
    return static_cast<ConfigurationPrivate *>(impl);
}

int Configuration::channelID() const
{
    return channelD() ? channelD()->channelID : -1;
}

int Configuration::userChannelID() const
{
    return channelD() ? channelD()->userChannelID : -1;
}

ManagedServer *Configuration::managedServer() const
{
    return channelD() ? channelD()->managedServer.data() : nullptr;
}

QUuid Configuration::serverID() const
{
    return channelD() ? channelD()->serverID : QUuid();
}

QString Configuration::serverName() const
{
    return channelD() ? channelD()->serverName : QString();
}

void Configuration::setActive(bool active)
{
    // Setting the same value again is silent: true set twice reports ACTIVE once.
    if (!channelD() || channelD()->active == active)
        return;
    channelD()->active = active;
    channelD()->emitValueChanged(ACTIVE);
}

bool Configuration::isActive() const
{
    return channelD() && channelD()->active;
}

bool Configuration::isRecording() const
{
    return false;
}

void Configuration::shutdown()
{
    if (channelD())
        channelD()->shutdown();
}

void Configuration::connectConfigurationChanged(QObject *target, const char *slot)
{
    if (!target) {
        qCWarning(lcLibrary) << "Configuration::connectConfigurationChanged - no target for connection to" << slot;
        return;
    }
    // A signature given as text is checked at run time, so a misspelt slot shows up as false here
    // and not as a compile error.
    if (!connect(this, changedSignal, target, slot))
        qCWarning(lcLibrary) << "Configuration::connectConfigurationChanged - failed to connect";
}

void Configuration::disconnectConfigurationChanged(QObject *target, const char *slot)
{
    // Without a target every receiver of the change signal is cut off, and slot is ignored.
    const bool done
        = target ? disconnect(this, changedSignal, target, slot) : disconnect(this, changedSignal, nullptr, nullptr);
    if (!done)
        qCWarning(lcLibrary) << "Configuration::disconnectValueChanged - failed to disconnect";
}

} // namespace Channel
