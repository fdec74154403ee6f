#pragma once

#include "media/streams/FileDataResult.h"
#include "util/core/Maybe.h"

#include <QDir>
#include <QString>

// The metadata XML that XDCAM and XDCAM EX cameras write beside each clip, read into a file-data
// result without opening the clip.
namespace XDCamXml {

// Empty for an empty path or a file that cannot be read.
Media::FileDataResult clipData(const QString &xmlPath, const QString &videoPath);
// The thumbnail picture's path (which need not exist); empty when the clip has no thumbnail folder.
QString thumbnailFile(const QString &videoPath);
// "Thmbnl" beside a folder named exactly "Clip".
Maybe<QDir> iconDirFromVideoDir(const QDir &clipDir);

} // namespace XDCamXml
