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
    if (query.isEmpty())
        return QString();
    return QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

} // namespace Metadata::Requests
