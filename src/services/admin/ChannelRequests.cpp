#include "LibraryLogging.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Admin {

namespace {

const QString channelsPath = QStringLiteral("/channels");

// Each element in order; a text that is no number counts as channel 0.
QList<int> channelIds(const QByteArray &reply)
{
    QList<int> ids;
    const QVariant value = JSON::JSONToVariant(reply);
    for (const QVariant &element : value.toList())
        ids.append(element.toInt());
    return ids;
}

QByteArray namePasswordBody(const QString &userName, const QString &password)
{
    return JSON::VariantToJSON(QVariantList {userName, password});
}

} // namespace

Qorm::AdminLoginToken JSONClient::tokenAt(const QString &path)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(path, scope, reply))
        return Qorm::AdminLoginToken();
    Qorm::AdminLoginToken token;
    if (!token.fromJSON(JSON::JSONToVariant(reply)) || !token.isValid())
        return Qorm::AdminLoginToken();
    return token;
}

Qorm::AdminLoginToken JSONClient::userToken()
{
    return tokenAt(QStringLiteral("/tokens"));
}

Qorm::AdminLoginToken JSONClient::userDetailsFromToken(const QUuid &token)
{
    if (token.isNull()) {
        Util::JSONClientLastError scope(this);
        qCWarning(lcLibrary) << "invalid token id";
        scope.set(QStringLiteral("invalid token id"));
        return Qorm::AdminLoginToken();
    }
    return tokenAt(QStringLiteral("/tokens/") + uuidToStrippedString(token));
}

QList<int> JSONClient::channelList(const QString &path)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(path, scope, reply))
        return {};
    return channelIds(reply);
}

QList<int> JSONClient::ingestChannels()
{
    return channelList(channelsPath);
}

QList<int> JSONClient::freeIngestChannels(const QUuid &server)
{
    Requests::Items items {{QStringLiteral("free"), QStringLiteral("true")}};
    Requests::addIf(items, !server.isNull(), QStringLiteral("server"), uuidToStrippedString(server));
    return channelList(Requests::withQuery(channelsPath, items));
}

bool JSONClient::channelUserSwitch(int channel, const QString &userName, const QString &action)
{
    Util::JSONClientLastError scope(this);
    const QString path = QStringLiteral("/channels/%1/users/%2").arg(channel).arg(action);
    return doPut(path, scope, JSON::VariantToJSON(QVariant(userName)));
}

bool JSONClient::enableIngestChannelForUser(int channel, QString userName)
{
    return channelUserSwitch(channel, userName, QStringLiteral("enable"));
}

bool JSONClient::disableIngestChannelForUser(int channel, QString userName)
{
    return channelUserSwitch(channel, userName, QStringLiteral("disable"));
}

QStringList JSONClient::optionalFeatures()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(QStringLiteral("/features"), scope, reply))
        return {};
    return JSON::JSONToVariant(reply).toStringList();
}

bool JSONClient::inStandAloneMode()
{
    return optionalFeatures().contains(QStringLiteral("standalone"));
}

QPair<bool, bool> JSONClient::checkPassword(const QString &userName, const QString &password)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(QStringLiteral("/check_password"), scope, namePasswordBody(userName, password), reply))
        return {false, false};
    return {true, JSON::JSONToVariant(reply).toBool()};
}

QPair<bool, Qorm::UserLoginResult> JSONClient::checkPasswordExtended(const QString &userName, const QString &password)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(QStringLiteral("/check_password_extended"), scope, namePasswordBody(userName, password), reply))
        return {false, Qorm::UserLoginResult()};
    // The request succeeded whatever the record made of the reply.
    Qorm::UserLoginResult result;
    result.fromJSON(JSON::JSONToVariant(reply));
    return {true, result};
}

bool JSONClient::updateChannelUsage(const ServerChannelUse &use)
{
    qDebug().nospace() << "updateChannelUsage: " << use.channels;
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPost(channelsPath, scope, JSON::VariantToJSON(use.toJSON()), reply);
}

} // namespace Admin
