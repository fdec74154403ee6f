#pragma once

#include "util/json/JSON.h"
#include "util/rest/JSONClient.h"
#include "util/rest/JSONClientLastError.h"

#include <QDebug>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

// What the request families of the admin client share: paths with their queries, and the labels
// that some requests write while the client's request logging is on.
namespace Admin::Requests {

using Items = QList<QPair<QString, QString>>;

// The path, then "?" and the items in their order, every key and value percent-encoded whole;
// the path alone without items.
inline QString withQuery(const QString &path, const Items &items)
{
    QUrlQuery query;
    query.setQueryItems(items);
    return path + Util::JSONClient::querySuffix(query);
}

// The item when the flag is set.
inline void addIf(Items &items, bool flag, const QString &key, const QString &value = QStringLiteral("true"))
{
    if (flag)
        items.append(qMakePair(key, value));
}

inline QString segment(const QString &text)
{
    return Util::JSONClient::pathSegment(text);
}

// The JSON shapes a reply may take.
enum class Shape {
    List,
    ListOrObject, // one object stands for a list of one
    Object,
    Text,
    TextOrList, // one text stands for a list of one
    Boolean
};

// Whether the decoded reply has the shape asked for. Any other value (null, a number, a text,
// an array or an object where another is due, or no JSON at all) is no reply: "Invalid reply".
inline bool shaped(const QVariant &value, Shape shape, Util::JSONClientLastError &scope)
{
    const int type = value.userType();
    const bool list = type == QMetaType::QVariantList || type == QMetaType::QStringList;
    const bool object = type == QMetaType::QVariantMap;
    const bool text = type == QMetaType::QString;
    bool ok = false;
    switch (shape) {
    case Shape::List:
        ok = list;
        break;
    case Shape::ListOrObject:
        ok = list || object;
        break;
    case Shape::Object:
        ok = object;
        break;
    case Shape::Text:
        ok = text;
        break;
    case Shape::TextOrList:
        ok = text || list;
        break;
    case Shape::Boolean:
        ok = type == QMetaType::Bool;
        break;
    }
    if (!ok)
        scope.set(QStringLiteral("Invalid reply"));
    return ok;
}

// The JSON value of a reply of that shape; an invalid value (and "Invalid reply") for any other.
inline QVariant replyAs(const QByteArray &reply, Shape shape, Util::JSONClientLastError &scope)
{
    const QVariant value = JSON::JSONToVariant(reply);
    return shaped(value, shape, scope) ? value : QVariant();
}

// The elements of a list, or one object as a list of one.
inline QVariantList elementsOf(const QVariant &value)
{
    return value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList {value};
}

inline void logLabel(const Util::JSONClient &client, const QString &label)
{
    if (client.logging())
        qDebug().noquote() << label;
}

// Puts the client on a fixed host for one request and back afterwards: the requests that ask one
// host directly go through the same verbs, with the client's port, credentials, time-out and
// certificate rule, but without the gateway and without retry.
class DirectHost
{
public:
    DirectHost(QHostAddress &address, bool &useGateway, bool &retry, const QHostAddress &host)
        : m_address(address)
        , m_useGateway(useGateway)
        , m_retry(retry)
        , m_savedAddress(address)
        , m_savedGateway(useGateway)
        , m_savedRetry(retry)
    {
        m_address = host;
        m_useGateway = false;
        m_retry = false;
    }
    ~DirectHost()
    {
        m_address = m_savedAddress;
        m_useGateway = m_savedGateway;
        m_retry = m_savedRetry;
    }
    DirectHost(const DirectHost &) = delete;
    DirectHost &operator=(const DirectHost &) = delete;

private:
    QHostAddress &m_address;
    bool &m_useGateway;
    bool &m_retry;
    const QHostAddress m_savedAddress;
    const bool m_savedGateway;
    const bool m_savedRetry;
};

} // namespace Admin::Requests
