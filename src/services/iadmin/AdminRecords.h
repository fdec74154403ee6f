#pragma once

#include "records/users/AppsAndFeatures.h"

#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

class QDataStream;

// The records of the admin server's interface. Each streams its members in declaration order,
// nothing before or after.
namespace iadmin {

// A source a user may record from on a channel.
struct Source
{
    QUuid serverId; // the ingest server that offers it
    QString pluginId;
    qint32 sourceChannel = 0;
    QString userName;

    bool operator==(const Source &other) const
    {
        return serverId == other.serverId && pluginId == other.pluginId && sourceChannel == other.sourceChannel
            && userName == other.userName;
    }
};

// A codec a user may record with on a channel.
struct Codec
{
    qint32 wrapper = 0; // a Qorm::Wrapper
    QString codecName;

    bool operator==(const Codec &other) const { return wrapper == other.wrapper && codecName == other.codecName; }
};

// The user details of a storage mount; the client keeps them as they come.
struct UserDetails
{
    QString text1;
    QString text2;

    bool operator==(const UserDetails &other) const { return text1 == other.text1 && text2 == other.text2; }
};

// The details of the proxy storage mount; the client keeps them as they come and takes them as
// given when the third text is not empty.
struct ProxyMountDetails
{
    QString text1;
    QString text2;
    QString text3;
    QString text4;

    bool operator==(const ProxyMountDetails &other) const
    {
        return text1 == other.text1 && text2 == other.text2 && text3 == other.text3 && text4 == other.text4;
    }
};

// A user logged in to the admin server, from which address and with which application.
struct LoggedInUser
{
    QString user;
    QHostAddress address;
    Qorm::App application = Qorm::AppNone;

    bool operator==(const LoggedInUser &other) const
    {
        return user == other.user && address == other.address && application == other.application;
    }
};

// One ingest channel: whether the logged-in user may use it and who holds it (empty: free).
struct ChannelStatus
{
    qint32 channelId = 0;
    bool allowed = false;
    QString user;

    bool operator==(const ChannelStatus &other) const
    {
        return channelId == other.channelId && allowed == other.allowed && user == other.user;
    }
};

// Registers the records and their list types with the meta-type system (the records with their
// stream operators). Done before main; callable again at no cost.
void registerMetaTypes();

QDataStream &operator<<(QDataStream &stream, const Source &source);
QDataStream &operator>>(QDataStream &stream, Source &source);
QDataStream &operator<<(QDataStream &stream, const Codec &codec);
QDataStream &operator>>(QDataStream &stream, Codec &codec);
QDataStream &operator<<(QDataStream &stream, const UserDetails &details);
QDataStream &operator>>(QDataStream &stream, UserDetails &details);
QDataStream &operator<<(QDataStream &stream, const ProxyMountDetails &details);
QDataStream &operator>>(QDataStream &stream, ProxyMountDetails &details);
QDataStream &operator<<(QDataStream &stream, const LoggedInUser &user);
QDataStream &operator>>(QDataStream &stream, LoggedInUser &user);
QDataStream &operator<<(QDataStream &stream, const ChannelStatus &status);
QDataStream &operator>>(QDataStream &stream, ChannelStatus &status);

} // namespace iadmin

Q_DECLARE_METATYPE(iadmin::Source)
Q_DECLARE_METATYPE(iadmin::Codec)
Q_DECLARE_METATYPE(iadmin::UserDetails)
Q_DECLARE_METATYPE(iadmin::ProxyMountDetails)
Q_DECLARE_METATYPE(iadmin::LoggedInUser)
Q_DECLARE_METATYPE(iadmin::ChannelStatus)
