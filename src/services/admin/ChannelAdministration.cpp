#include "LibraryLogging.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Admin {

namespace {

QString channelPath(int channel)
{
    return QStringLiteral("/channels/%1").arg(channel);
}

// "/channels/<id>/<part>", with "?enabled=true" for the enabled ones only.
QString channelPartPath(int channel, const QString &part, bool enabledOnly)
{
    QString path = channelPath(channel) + QLatin1Char('/') + part;
    if (enabledOnly)
        path += QStringLiteral("?enabled=true");
    return path;
}

QString switchPath(int channel, const QString &part, bool enable)
{
    return channelPath(channel) + QLatin1Char('/') + part + QLatin1Char('/')
        + (enable ? QStringLiteral("enable") : QStringLiteral("disable"));
}

// One channel per element that reads. A single object is one channel too: whatever it read as
// (keptIfSingle), or only when it reads. Anything else (a number, no JSON) names no channel,
// though the reader would take it for an empty one: "Invalid reply".
QList<Qorm::ChannelDataExtended> channelsFrom(
    const QByteArray &reply, bool keptIfSingle, Util::JSONClientLastError &scope)
{
    QList<Qorm::ChannelDataExtended> channels;
    const QVariant value = Requests::replyAs(reply, Requests::Shape::ListOrObject, scope);
    if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant &element : value.toList()) {
            Qorm::ChannelDataExtended channel;
            if (channel.fromJSON(element))
                channels.append(channel);
        }
        return channels;
    }
    if (value.userType() != QMetaType::QVariantMap)
        return channels;
    Qorm::ChannelDataExtended channel;
    if (channel.fromJSON(value) || keptIfSingle)
        channels.append(channel);
    return channels;
}

// One record per element, partly read ones included; the reason a reading stopped is logged. A
// reply that is no list holds none ("Invalid reply").
template<class Record>
QList<Record> recordsOfChannel(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    QList<Record> records;
    const QVariant value = Requests::replyAs(reply, Requests::Shape::List, scope);
    for (const QVariant &element : value.toList()) {
        Record record;
        QString error;
        if (!record.fromJSON(element, error))
            qCDebug(lcLibrary).noquote() << error;
        records.append(record);
    }
    return records;
}

// "*" for none (the service's word for an empty list), one record bare, more as an array.
template<class Record>
QByteArray recordsBody(const QList<Record> &records)
{
    if (records.isEmpty())
        return QByteArrayLiteral("\"*\"");
    if (records.size() == 1)
        return JSON::VariantToJSON(records.first().toJSON());
    QVariantList elements;
    for (const Record &record : records)
        elements.append(record.toJSON());
    return JSON::VariantToJSON(elements);
}

} // namespace

QList<Qorm::ChannelDataExtended> JSONClient::getChannels(const int &channel, const bool &details, const bool &admin)
{
    Util::JSONClientLastError scope(this);
    Requests::Items items;
    Requests::addIf(items, channel == -1, QStringLiteral("all"));
    Requests::addIf(items, details, QStringLiteral("details"));
    Requests::addIf(items, admin, QStringLiteral("admin"));
    const QString path = channel == -1 ? QStringLiteral("/channels") : channelPath(channel);
    QByteArray reply;
    if (!doGet(Requests::withQuery(path, items), scope, reply))
        return {};
    return channelsFrom(reply, true, scope);
}

QList<Qorm::ChannelDataExtended> JSONClient::getChannels(const QUuid &server)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(QStringLiteral("/channels?server=") + uuidToStrippedString(server), scope, reply))
        return {};
    return channelsFrom(reply, false, scope);
}

QStringList JSONClient::getChannelUsers(int channel, bool enabledOnly)
{
    return nameList(channelPartPath(channel, QStringLiteral("users"), enabledOnly));
}

QList<Qorm::SourceData> JSONClient::getChannelSources(int channel, bool enabledOnly)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(channelPartPath(channel, QStringLiteral("sources"), enabledOnly), scope, reply))
        return {};
    return recordsOfChannel<Qorm::SourceData>(reply, scope);
}

QList<Qorm::CodecData> JSONClient::getChannelCodecs(int channel, bool enabledOnly)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(channelPartPath(channel, QStringLiteral("codecs"), enabledOnly), scope, reply))
        return {};
    return recordsOfChannel<Qorm::CodecData>(reply, scope);
}

bool JSONClient::getChannelProxies(int channel, bool enabledOnly)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(channelPartPath(channel, QStringLiteral("proxies"), enabledOnly), scope, reply))
        return false;
    return Requests::replyAs(reply, Requests::Shape::Boolean, scope).toBool();
}

bool JSONClient::updateChannelUsers(int channel, QVariant users, bool enable)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (doPut(
            switchPath(channel, QStringLiteral("users"), enable), scope, JSON::VariantToJSON(users), reply, QString()))
        return true;
    qDebug().noquote() << QString::fromUtf8(reply.constData());
    return false;
}

bool JSONClient::updateChannelSources(int channel, QList<Qorm::SourceData> sources, bool enable)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPut(switchPath(channel, QStringLiteral("sources"), enable), scope, recordsBody(sources), reply, QString());
}

bool JSONClient::updateChannelCodecs(int channel, QList<Qorm::CodecData> codecs, bool enable)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPut(switchPath(channel, QStringLiteral("codecs"), enable), scope, recordsBody(codecs), reply, QString());
}

bool JSONClient::updateChannelProxies(int channel, bool enable)
{
    Util::JSONClientLastError scope(this);
    return doPut(switchPath(channel, QStringLiteral("proxies"), enable), scope, QByteArray());
}

bool JSONClient::putChannelField(int channel, const char *caller, const QString &key, const QString &value)
{
    const QVariantMap body {{key, value}};
    qDebug().noquote() << QStringLiteral("JSONClient::%1 params: ").arg(QLatin1String(caller))
                       << JSON::prettyPrint(body);
    Util::JSONClientLastError scope(this);
    return doPut(channelPath(channel), scope, JSON::VariantToJSON(body));
}

bool JSONClient::setChannelCustomName(int channel, const QString &name)
{
    return putChannelField(channel, "setChannelCustomName", QStringLiteral("custom_name"), name);
}

bool JSONClient::setChannelColor(int channel, const QString &color)
{
    return putChannelField(channel, "setChannelColor", QStringLiteral("color"), color);
}

} // namespace Admin
