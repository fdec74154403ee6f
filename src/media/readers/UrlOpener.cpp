/*
 * Opens in two virtual steps: createAndOpenDevice() has createDevice() pick the device by URL
 * scheme, so a subclass overriding just the second keeps the read-only open and its failure
 * handling.
 */
#include "media/readers/UrlOpener.h"

#include "LibraryLogging.h"

#include <QFile>
#include <QUrl>

namespace Media {

UrlOpener::~UrlOpener() = default;

QIODevice *UrlOpener::createAndOpenDevice(const QUrl &url)
{
    QIODevice *device = createDevice(url);
    if (!device)
        return nullptr;
    if (!device->open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "UrlOpener: failed to open" << url.toString() << device->errorString();
        // Callers get null and cannot free it; errorString() must be read before this.
        delete device;
        return nullptr;
    }
    return device;
}

QIODevice *UrlOpener::createDevice(const QUrl &url)
{
    // Case-sensitive on purpose: only the canonical scheme is a local file.
    if (url.scheme() == QLatin1String("file"))
        return new QFile(url.toLocalFile());
    qCWarning(lcLibrary) << "UrlOpener: unhandled url scheme" << url;
    return nullptr;
}

} // namespace Media
