#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

class QDataStream;
class QDebug;

// One service as a host announces it.
class ServiceInfo
{
public:
    enum State : qint32 {
        StateUnknown = 0,
        StateStopped = 1,
        StateRunning = 2,
        StateStopping = 3,
        StateStarting = 4,
        StateCrashed = 5,
        StateDisabled = 6,
    };

    enum Type : qint32 {
        TypeUnknown = 0,
        TypeSubprocess = 1,
        TypeMonitoredProcess = 2,
        TypeUnixService = 3,
        TypeStatic = 4,
        TypeInternal = 5,
    };

    ServiceInfo();
    ServiceInfo(const QString &name, unsigned short port, State state, Type type);

    static QString serviceStateToString(State state);
    static QString serviceTypeToString(Type type);
    // Exact, case-sensitive; unknown for any other text.
    static State stringToServiceState(const QString &text);
    static Type stringToServiceType(const QString &text);

    // Detail level 0 writes what the announcements carry; above 0 adds the description
    // and the logging flag.
    QVariant toJSON(int detail) const;
    // False (record unchanged) when the value is no map or lacks a name or port.
    bool fromJSON(const QVariant &value);

    // The leader and logging flags take no part.
    bool operator==(const ServiceInfo &other) const;
    bool operator!=(const ServiceInfo &other) const { return !(*this == other); }

    QString name;
    quint16 port = 0;
    State state = StateUnknown;
    Type type = TypeUnknown;
    bool hasLeader = false;
    bool leader = false; // meaningful only with hasLeader
    bool hasLogging = false;
    bool logging = false; // meaningful only with hasLogging
};

// Name, port, state and type; the flags are not streamed, and reading leaves them as they were.
QDataStream &operator<<(QDataStream &stream, const ServiceInfo &info);
QDataStream &operator>>(QDataStream &stream, ServiceInfo &info);
QDebug operator<<(QDebug debug, const ServiceInfo &info);

Q_DECLARE_METATYPE(ServiceInfo::State)
