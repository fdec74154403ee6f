#pragma once

#include "util/rest/JSONClient.h"

#include <QDebug>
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

} // namespace Admin::Requests
