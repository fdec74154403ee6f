#include "ServiceDetails.h"

#include "records/base/SystemData.h"

#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>

namespace {

const int metaTypeId = [] {
    qRegisterMetaTypeStreamOperators<ServiceDetails>("ServiceDetails");
    return qRegisterMetaType<ServiceDetails>("ServiceDetails");
}();

const QString kAddress = QStringLiteral("address");
const QString kPort = QStringLiteral("port");
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kRoot = QStringLiteral("root");
const QString kShare = QStringLiteral("share");
const QString kServerHostName = QStringLiteral("server_host_name");
const QString kMount = QStringLiteral("mount");

} // namespace

QVariant ServiceDetails::toJSON() const
{
    QVariantMap map = otherKeys;
    map.insert(kAddress, address.isNull() ? QString() : address.toString());
    map.insert(kPort, int(port));
    map.insert(kUsername, username);
    map.insert(kPassword, password);
    if (!root.isEmpty())
        map.insert(kRoot, root);
    if (!share.isEmpty())
        map.insert(kShare, share);
    if (!serverHostName.isEmpty())
        map.insert(kServerHostName, serverHostName);
    if (hasMount)
        map.insert(kMount, mount.toJSON(0));
    return map;
}

QHostAddress addressFromJSON(const QVariant &value, bool *ok)
{
    bool unused = false;
    if (!ok)
        ok = &unused;
    *ok = true;
    if (!value.isValid() || value.isNull())
        return QHostAddress();
    *ok = false;
    if (value.userType() != QMetaType::QString)
        return QHostAddress();
    const QString text = value.toString();
    if (text.isEmpty()) {
        *ok = true;
        return QHostAddress();
    }
    QHostAddress address;
    if (text.contains(QLatin1Char(':'))) {
        if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return QHostAddress();
        *ok = true;
        return address;
    }
    // Four parts of one to three digits, no leading zero (which some parsers read as octal).
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QHostAddress();
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
            return QHostAddress();
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QHostAddress();
        }
        if (part.toInt() > 255)
            return QHostAddress();
    }
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return QHostAddress();
    *ok = true;
    return address;
}

bool ServiceDetails::fromJSON(const QVariant &value)
{
    QVariantMap map = value.toMap();
    if (map.isEmpty()) {
        qCWarning(lcLibrary) << "ServiceDetails::fromJSON - invalid JSON";
        return false;
    }
    // What is no address text (a number would read as 0.0.0.n) is the null address: the details
    // are read but not valid.
    address = addressFromJSON(map.take(kAddress));
    port = quint16(map.take(kPort).toInt());
    username = map.take(kUsername).toString();
    password = map.take(kPassword).toString();
    root = map.take(kRoot).toString();
    share = map.take(kShare).toString();
    if (map.contains(kServerHostName))
        serverHostName = map.take(kServerHostName).toString();
    if (map.contains(kMount)) {
        Util::MountPoint read;
        read.fromJSON(map.take(kMount));
        mount = read;
        hasMount = true;
    }
    otherKeys = map;
    return true;
}

bool ServiceDetails::operator==(const ServiceDetails &other) const
{
    return address == other.address && port == other.port && username == other.username && password == other.password
        && root == other.root && share == other.share;
}

QDataStream &operator<<(QDataStream &stream, const ServiceDetails &details)
{
    stream << details.address << details.port << details.username << details.password << details.root;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ServiceDetails &details)
{
    stream >> details.address >> details.port >> details.username >> details.password >> details.root;
    return stream;
}

QDebug operator<<(QDebug debug, const ServiceDetails &details)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ServiceDetails(" << details.address.toString() << ":" << details.port
                    << ", user: " << details.username << ", password: " << (details.password.isEmpty() ? "" : "******")
                    << ", root: " << details.root << ", share: " << details.share
                    << ", server: " << details.serverHostName;
    if (details.hasMount)
        debug << ", " << details.mount;
    debug << ")";
    return debug;
}
