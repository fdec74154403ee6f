#pragma once

#include "records/mediaspaces/MountPoint.h"

#include <QHostAddress>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QDataStream;
class QDebug;

// An address as the services write it: a JSON text holding an IPv4 address of four dotted
// decimal parts or an IPv6 address. *ok is false for anything else: a number, or a text the
// address parser would read as a shorthand ("5" as 0.0.0.5, "10.1" as 10.0.0.1), which gives the
// null address. An empty text (or none) is the null address with *ok true.
QHostAddress addressFromJSON(const QVariant &value, bool *ok = nullptr);

// How to reach and log in to one service: address and port, user name and password, a root
// path, a share, the server's host name and, where the service's storage is mounted, a mount
// point. Keys of the JSON form that the record does not know are kept and written back.
//
// The password travels in clear in the JSON and stream forms because the services need it;
// the debug form masks it and no log line prints it.
class ServiceDetails
{
public:
    ServiceDetails() = default;

    bool isValid() const { return !address.isNull(); }

    QVariant toJSON() const;
    // False, with nothing changed, for an empty map or a value that is no map. An address that is
    // none (addressFromJSON) reads as the null one.
    bool fromJSON(const QVariant &value);

    // By address, port, user name, password, root and share.
    bool operator==(const ServiceDetails &other) const;
    bool operator!=(const ServiceDetails &other) const { return !(*this == other); }

    QHostAddress address;
    quint16 port = 0;
    QString username;
    QString password;
    QString root;
    QString share;
    QString serverHostName;
    bool hasMount = false;
    Util::MountPoint mount;
    QVariantMap otherKeys;
};

// Address, port, user name, password and root only.
QDataStream &operator<<(QDataStream &stream, const ServiceDetails &details);
QDataStream &operator>>(QDataStream &stream, ServiceDetails &details);
QDebug operator<<(QDebug debug, const ServiceDetails &details);

Q_DECLARE_METATYPE(ServiceDetails)
