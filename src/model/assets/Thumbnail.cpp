#include "model/assets/Thumbnail.h"

namespace MediaMetaData {
namespace Thumbnail {

QImage blank()
{
    QImage image(177, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

} // namespace Thumbnail
} // namespace MediaMetaData
