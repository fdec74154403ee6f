#include "model/assets/Thumbnail.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

namespace MediaMetaData {
namespace Thumbnail {

QImage blank()
{
    QImage image(177, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

QImage fetch(const QString &thumbnailID)
{
    Metadata::JSONClient *client = QormAPI::client();
    QImage image = client->getThumbnailImage(thumbnailID);
    if (image.isNull() && client->getHttpStatusCode() == 404)
        image = blank();
    return image;
}

} // namespace Thumbnail
} // namespace MediaMetaData
