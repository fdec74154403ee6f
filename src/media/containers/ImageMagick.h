#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Still images that Qt cannot read, converted by ImageMagick's convert tool and read back from its
// standard output. The tool runs without a shell, under resource limits and a policy that lets it
// read raster images only, so that a crafted file cannot make it run a delegate program or read
// other files for it.
namespace ImageMagick {

QString imageMagickBinary();
// Replaces the tool's path for the rest of the process (an empty path restores the default).
void setImageMagickBinary(const QString &path);
// How long one run may take, in milliseconds; 30 seconds unless replaced.
int imageMagickTimeout();
void setImageMagickTimeout(int msecs);

bool imageMagickIsAvailable();

// The first frame or layer of the image at the absolute path, converted to the format; a null image on
// any failure. Paths the tool would expand itself ("*", "?", "[", "]", "%") are refused.
QImage getImage(const QString &path, const QStringList &options, const QString &format);
QImage loadImage(const QString &path);
QImage loadPreview(const QString &path);

} // namespace ImageMagick
