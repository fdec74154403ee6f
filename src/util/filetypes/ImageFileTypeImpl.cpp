#include "util/filetypes/ImageFileTypeImpl.h"

namespace Util {

ImageFileTypeImpl::ImageFileTypeImpl(
    const QString &name, const QStringList &furtherSuffixes, const QList<QByteArray> &signatures)
    : FileTypeImpl(name, furtherSuffixes)
{
    m_signatures = signatures;
}

bool ImageFileTypeImpl::isImage() const
{
    return true;
}

JPEGImageFileTypeImpl::JPEGImageFileTypeImpl(const QString &name, const QStringList &furtherSuffixes)
    : ImageFileTypeImpl(name, furtherSuffixes)
{
}

bool JPEGImageFileTypeImpl::identify(const QByteArray &buffer) const
{
    if (hasBytesAt(buffer, 0, "\xff\xd8\xff\xdb", 4))
        return true;
    if (hasBytesAt(buffer, 0, "\xff\xd8\xff\xe0", 4))
        return hasBytesAt(buffer, 6, "JFIF\x00\x01", 6);
    if (hasBytesAt(buffer, 0, "\xff\xd8\xff\xe1", 4))
        return hasBytesAt(buffer, 6, "Exif\x00\x00", 6);
    return false;
}

RawImageFileTypeImpl::RawImageFileTypeImpl(const QString &name, const QStringList &furtherSuffixes)
    : ImageFileTypeImpl(name, furtherSuffixes)
{
}

bool RawImageFileTypeImpl::isRawImage() const
{
    return true;
}

} // namespace Util
