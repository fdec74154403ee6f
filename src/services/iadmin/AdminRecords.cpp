#include "services/iadmin/AdminRecords.h"

#include <QDataStream>

namespace iadmin {

namespace {

const int metaTypesRegistered = [] {
    registerMetaTypes();
    return 0;
}();

template<typename T>
void registerWithStreamOperators(const char *name)
{
    qRegisterMetaType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
}

} // namespace

void registerMetaTypes()
{
    registerWithStreamOperators<Source>("iadmin::Source");
    registerWithStreamOperators<Codec>("iadmin::Codec");
    registerWithStreamOperators<UserDetails>("iadmin::UserDetails");
    registerWithStreamOperators<ProxyMountDetails>("iadmin::ProxyMountDetails");
    registerWithStreamOperators<LoggedInUser>("iadmin::LoggedInUser");
    registerWithStreamOperators<ChannelStatus>("iadmin::ChannelStatus");
    // By name only: Qt's list reader would reserve whatever count a variant from outside claims.
    // The signal declares its list as the interface names it, inside the namespace.
    qRegisterMetaType<QList<ChannelStatus>>("QList<iadmin::ChannelStatus>");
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
    return stream << status.channelId << status.allowed << status.user;
}

QDataStream &operator>>(QDataStream &stream, ChannelStatus &status)
{
    return stream >> status.channelId >> status.allowed >> status.user;
}

} // namespace iadmin
