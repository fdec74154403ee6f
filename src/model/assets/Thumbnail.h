#pragma once

#include <QImage>
#include <QString>

namespace MediaMetaData {
namespace Thumbnail {

// Stands in for a thumbnail the server does not have: stored in its place, so that it is
// not asked for again. 177 by 100, 32-bit ARGB, black.
QImage blank();
// The picture stored under that id on the metadata service; the blank one when the service
// answers 404, a null image on any other failure. Blocks the caller on the request.
QImage fetch(const QString &thumbnailID);

} // namespace Thumbnail
} // namespace MediaMetaData
