#pragma once

#include "util/images/HasImpl.h"

#include <QObject>
#include <QString>
#include <QUuid>

class ManagedServer;
class QDebug;

namespace Channel {

class ConfigurationPrivate;

// The base of the configuration chain of one capture channel: the channel's identity, the
// server that hosts it, whether this client uses it, the shut-down that gives it back to the
// admin server, and one change signal whose code says which part changed. GUI thread only.
class Configuration : public HasImpl
{
    Q_OBJECT

public:
    enum Field : qint32 {
        VALID = 0,
        SERVER = 1,
        SERVER_CONNECTION = 2,
        INGEST_SOURCE = 3,
        OUTPUT_FORMAT = 4,
        MOUNT_POINT = 5,
        ACTIVE = 9,
        CONTROL_STATE = 10,
        CAN_RECORD = 11,
        JOBS = 14,
        CLIP_NAME = 15,
        ROUTER_SOURCES = 17,
        CROP = 18,
        DUMMY = 19,
    };
    Q_ENUM(Field)

    // Takes the private object and deletes it with itself.
    Configuration(ConfigurationPrivate *d, int channelID, int userChannelID, QObject *parent = nullptr);
    ~Configuration() override;

    int channelID() const;
    int userChannelID() const;
    ManagedServer *managedServer() const;
    QUuid serverID() const;
    QString serverName() const;

    virtual void setActive(bool active);
    virtual bool isActive() const;
    virtual bool isRecording() const;

    // Gives the channel back; the owner calls it before the configuration goes.
    void shutdown();

    // By signature text, as SLOT() gives it.
    void connectConfigurationChanged(QObject *target, const char *slot);
    void disconnectConfigurationChanged(QObject *target, const char *slot);

signals:
    void configurationChanged(Channel::Configuration::Field field);
    // zeroindex jobs of size handled so far; (size, size) ends a run.
    void updatingConfiguration(int zeroindex, int size);

protected:
    ConfigurationPrivate *channelD() const;

private:
    friend class ConfigurationPrivate;
};

// The field's name; "UNKNOWN" for the codes without one.
QDebug operator<<(QDebug debug, Configuration::Field field);
QString fieldName(Configuration::Field field);

} // namespace Channel

Q_DECLARE_METATYPE(Channel::Configuration::Field)
