/*
 * Streams the admin server's records to and from QDataStream and registers them with Qt's
 * meta-type system. A static initialiser calls registerMetaTypes before main, and AdminServer's
 * constructor calls it again. The two operators of a record must name the same members in the same
 * order, as nothing in the stream marks where a member begins. The readers throw nothing on short
 * input: the stream's status changes, and the caller has to look at it.
 */
#include "services/iadmin/AdminRecords.h"

#include "util/core/StreamableMetaType.h"

#include <QDataStream>

namespace iadmin {

namespace {

const int metaTypesRegistered = [] {
    registerMetaTypes();
    return 0;
}();

} // namespace

void registerMetaTypes()
{
    registerStreamableMetaType<Source>("iadmin::Source");
    registerStreamableMetaType<Codec>("iadmin::Codec");
    registerStreamableMetaType<UserDetails>("iadmin::UserDetails");
    registerStreamableMetaType<ProxyMountDetails>("iadmin::ProxyMountDetails");
    registerStreamableMetaType<LoggedInUser>("iadmin::LoggedInUser");
    registerStreamableMetaType<ChannelStatus>("iadmin::ChannelStatus");
    // By name only: Qt's list reader would reserve whatever count a variant from outside claims.
    // The signal declares its list as the interface names it, inside the namespace.
    qRegisterMetaType<QList<ChannelStatus>>("QList<iadmin::ChannelStatus>");
    // Where Qt finds a queued argument by the name moc recorded, this unqualified spelling is the
    // one channelStatusChanged asks for; without it a queued delivery of that signal would fail.
    qRegisterMetaType<QList<ChannelStatus>>("QList<ChannelStatus>");
}

QDataStream &operator<<(QDataStream &stream, const Source &source)
{
    return stream << source.serverId << source.pluginId << source.sourceChannel << source.userName;
}

QDataStream &operator>>(QDataStream &stream, Source &source)
{
    return stream >> source.serverId >> source.pluginId >> source.sourceChannel >> source.userName;
}

QDataStream &operator<<(QDataStream &stream, const Codec &codec)
{
    return stream << codec.wrapper << codec.codecName;
}

QDataStream &operator>>(QDataStream &stream, Codec &codec)
{
    return stream >> codec.wrapper >> codec.codecName;
}

QDataStream &operator<<(QDataStream &stream, const UserDetails &details)
{
    return stream << details.text1 << details.text2;
}

QDataStream &operator>>(QDataStream &stream, UserDetails &details)
{
    return stream >> details.text1 >> details.text2;
}

QDataStream &operator<<(QDataStream &stream, const ProxyMountDetails &details)
{
    return stream << details.text1 << details.text2 << details.text3 << details.text4;
}

QDataStream &operator>>(QDataStream &stream, ProxyMountDetails &details)
{
    return stream >> details.text1 >> details.text2 >> details.text3 >> details.text4;
}

QDataStream &operator<<(QDataStream &stream, const LoggedInUser &user)
{
    return stream << user.user << user.address << user.application;
}

QDataStream &operator>>(QDataStream &stream, LoggedInUser &user)
{
    return stream >> user.user >> user.address >> user.application;
}

QDataStream &operator<<(QDataStream &stream, const ChannelStatus &status)
{
    // In QDataStream's default big-endian order, channel 3, allowed, with an empty user gives 00
    // 00 00 03, then 01, then a zero string length of four bytes. A null user has the length FF FF
    // FF FF instead.
    return stream << status.channelId << status.allowed << status.user;
}

QDataStream &operator>>(QDataStream &stream, ChannelStatus &status)
{
    return stream >> status.channelId >> status.allowed >> status.user;
}

} // namespace iadmin
