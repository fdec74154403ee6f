#include "LibraryLogging.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"

#include <QDebug>

namespace Admin {

namespace {

const QString configurationPath = QStringLiteral("/proxies/configuration");

QString channelPath(int channel)
{
    return configurationPath + QStringLiteral("?channel=%1").arg(channel);
}

} // namespace

QList<Qorm::ProxyData> JSONClient::getProxyConfigurations(Media::ProxyType type)
{
    qDebug() << "getProxyConfigurations";
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    // The use's text holds only lower-case letters and goes in as it is.
    if (!doGet(configurationPath + QStringLiteral("?type=%1").arg(Media::stringFromProxyType(type)), scope, reply))
        return {};
    // One object stands for a list of one; a format reads from anything, so only objects count.
    const QVariant value = Requests::replyAs(reply, Requests::Shape::ListOrObject, scope);
    if (!value.isValid())
        return {};
    QList<Qorm::ProxyData> formats;
    for (const QVariant &element : Requests::elementsOf(value)) {
        Qorm::ProxyData format;
        if (element.userType() == QMetaType::QVariantMap && format.fromJSON(element))
            formats.append(format);
    }
    return formats;
}

ProxyManagementConfig JSONClient::getProxyManagementConfig()
{
    qDebug() << "getProxyManagementConfig";
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    ProxyManagementConfig configuration;
    if (!doGet(configurationPath + QStringLiteral("/management"), scope, reply))
        return configuration;
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (value.isValid())
        configuration.fromJSON(value);
    return configuration;
}

bool JSONClient::setProxyConfiguration(const Qorm::ProxyData &format)
{
    qDebug().noquote() << "setProxyConfiguration:" << format.name();
    Util::JSONClientLastError scope(this);
    return doPut(configurationPath, scope, JSON::VariantToJSON(format.toJSON()));
}

Qorm::ProxyData JSONClient::getProxyConfiguration(const Media::FrameSize &size, const Media::FrameRate &rate)
{
    Util::JSONClientLastError scope(this);
    Requests::Items items {{QStringLiteral("width"), QString::number(size.width())},
        {QStringLiteral("height"), QString::number(size.height())}};
    Requests::addIf(items, rate.isValid(), QStringLiteral("framerate"), rate.toFpsString());
    Qorm::ProxyData format;
    QByteArray reply;
    if (!doGet(Requests::withQuery(configurationPath, items), scope, reply, QString()))
        return format;
    // Returned as read; its marks stay.
    if (!format.fromJSON(Util::qvariantFromContent(reply, QString())))
        scope.set(QStringLiteral("Invalid reply"));
    return format;
}

bool JSONClient::isProxyEnabledForChannel(const int &channel)
{
    qDebug() << "isProxyEnabledForChannel " << channel;
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(channelPath(channel), scope, reply))
        return false;
    return Requests::replyAs(reply, Requests::Shape::Boolean, scope).toBool();
}

bool JSONClient::setEnableProxyForChannel(const int &channel, const bool &enabled)
{
    qDebug() << "setEnableProxyForChannel: " << channel;
    Util::JSONClientLastError scope(this);
    return doPut(channelPath(channel), scope, JSON::VariantToJSON(QVariant(enabled)));
}

} // namespace Admin
