#pragma once

#include "util/filetypes/FileTypeImpl.h"

namespace Util {

// A still image, recognised by content only through its signatures (if any).
class ImageFileTypeImpl : public FileTypeImpl
{
public:
    ImageFileTypeImpl(
        const QString &name, const QStringList &furtherSuffixes, const QList<QByteArray> &signatures = {});

    bool isImage() const override;
};

// JPEG: the markers of a plain, JFIF or Exif file.
class JPEGImageFileTypeImpl : public ImageFileTypeImpl
{
public:
    JPEGImageFileTypeImpl(const QString &name, const QStringList &furtherSuffixes);

    bool identify(const QByteArray &buffer) const override;
};

// Camera raw images.
class RawImageFileTypeImpl : public ImageFileTypeImpl
{
public:
    RawImageFileTypeImpl(const QString &name, const QStringList &furtherSuffixes);

    bool isRawImage() const override;
};

} // namespace Util
