#pragma once

#include "util/rest/JSONClient.h"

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
