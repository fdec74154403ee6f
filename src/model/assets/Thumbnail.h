#pragma once

#include <QImage>

namespace MediaMetaData {
namespace Thumbnail {

// Stands in for a thumbnail the server does not have: stored in its place, so that it is
// not asked for again. 177 by 100, 32-bit ARGB, black.
QImage blank();

} // namespace Thumbnail
} // namespace MediaMetaData
