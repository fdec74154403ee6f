#include "services/metadata/ReplyReaders.h"
#include "util/images/UtilImage.h"
#include "util/json/JSON.h"

#include <QUrl>
#include <QVariant>

namespace Metadata::Requests {

QList<int> idsFromReply(const QByteArray &reply)
{
    QList<int> ids;
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.type() != QVariant::List)
        return ids;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements)
        ids.append(element.toInt());
    return ids;
}

QStringList textsFromReply(const QByteArray &reply)
{
    QStringList texts;
    const QVariantList elements = JSON::JSONToVariant(reply).toList();
    for (const QVariant &element : elements)
        texts.append(element.toString());
    return texts;
}

QImage imageFromBytes(const QByteArray &data)
{
    QImage image = UtilImage::byteArrayToImage(data);
    if (image.isNull())
        image = QImage::fromData(data);
    return image;
}

QString pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString querySuffix(const QUrlQuery &query)
{
    // QUrlQuery leaves "+", "/" and "?" as they are; a server may read "+" as a space, so
    // every item is encoded here, each key and value as a whole.
    QStringList items;
    const auto pairs = query.queryItems(QUrl::FullyDecoded);
    for (const auto &pair : pairs)
        items.append(pathSegment(pair.first) + QLatin1Char('=') + pathSegment(pair.second));
    if (items.isEmpty())
        return QString();
    return QLatin1Char('?') + items.join(QLatin1Char('&'));
}

} // namespace Metadata::Requests
