#include "util/core/ResourceData.h"
#include "LibraryLogging.h"

#include <QByteArray>
#include <QDebug>
#include <QLocale>
#include <QResource>
#include <QString>

namespace {

QByteArray dataOf(const QResource &resource)
{
    if (resource.compressionAlgorithm() != QResource::NoCompression) {
        // Qt's resource compiler may use zstd as well as zlib; uncompressedData() reads both
        // (zlib exactly as qUncompress does).
        return resource.uncompressedData();
    }
    return QByteArray(reinterpret_cast<const char *>(resource.data()), int(resource.size()));
}

} // namespace

QByteArray getResourceData(const QResource &resource)
{
    if (!resource.isValid()) {
        qCWarning(lcLibrary) << "getResourceData: resource is invalid";
        return QByteArray();
    }
    return dataOf(resource);
}

QByteArray getResourceData(const QString &path)
{
    const QResource resource(path, QLocale());
    if (!resource.isValid()) {
        qCWarning(lcLibrary) << "getResourceData: resource is invalid:" << path;
        return QByteArray();
    }
    return dataOf(resource);
}
