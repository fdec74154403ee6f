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

// Each element in order; a text that is no number counts as channel 0. A reply that is no list
// names no channels.
QList<int> channelIds(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    QList<int> ids;
    const QVariant value = Requests::replyAs(reply, Requests::Shape::List, scope);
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
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (!value.isValid() || !token.fromJSON(value) || !token.isValid())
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
    return channelIds(reply, scope);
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
    return Requests::replyAs(reply, Requests::Shape::List, scope).toStringList();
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
    // Only a JSON true or false is a verdict.
    const QVariant verdict = Requests::replyAs(reply, Requests::Shape::Boolean, scope);
    if (!verdict.isValid())
        return {false, false};
    return {true, verdict.toBool()};
}

QPair<bool, Qorm::UserLoginResult> JSONClient::checkPasswordExtended(const QString &userName, const QString &password)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(QStringLiteral("/check_password_extended"), scope, namePasswordBody(userName, password), reply))
        return {false, Qorm::UserLoginResult()};
    // The request succeeded whatever the record made of an object; anything else is no result.
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (!value.isValid())
        return {false, Qorm::UserLoginResult()};
    Qorm::UserLoginResult result;
    result.fromJSON(value);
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
