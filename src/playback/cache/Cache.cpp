/*
 * Hands each request for cached data to the top layer of a chain in which every layer but the
 * bottom one is linked to the layer below it. Reads and sizes ask the top layer alone, clearing
 * walks all layers from the bottom, and locations and versions concern the HTTP layers, which are
 * found by their type. A read at version 0 first asks for the file's present version, so that all
 * its blocks belong to one content. Without layers, reads give an empty array and sizes -1.
 */
#include "playback/cache/Cache.h"

#include "LibraryLogging.h"

#include "playback/cache/HttpLayer.h"
#include "playback/cache/Layer.h"

#include <QDebug>
#include <QUrl>

namespace Cache {

Cache::Cache() = default;

Cache::~Cache()
{
    // From the top: the read-ahead layer stops its threads before the layers they fill go.
    while (!m_layers.isEmpty())
        delete m_layers.takeLast();
}

void Cache::addLayer(Layer *layer)
{
    // Linked before it is appended, while last() is still the layer below; the first layer added
    // gets no lower layer.
    if (!m_layers.isEmpty())
        layer->setLowerLayer(m_layers.last());
    m_layers.append(layer);
}

QByteArray Cache::getSection(const FileSection &section)
{
    if (m_layers.isEmpty())
        return QByteArray();
    if (section.version() != 0)
        return getSectionOfItsVersion(section);
    // Whole in itself: every block of the one version.
    const FileSection current(section.fileId(), section.start(), section.size(), fileVersion(section.fileId()));
    return m_layers.last()->getSection(current);
}

QByteArray Cache::getSectionOfItsVersion(const FileSection &section)
{
    return m_layers.isEmpty() ? QByteArray() : m_layers.last()->getSection(section);
}

qint64 Cache::fileSize(const QUuid &fileId)
{
    return m_layers.isEmpty() ? -1 : m_layers.last()->fileSize(fileId);
}

QUuid Cache::urlToFileId(const QString &) const
{
    qCWarning(lcLibrary) << "Cache::urlToFileId called - implement in subclass";
    return QUuid();
}

void Cache::addFileLocation(const QUuid &fileId, const QString &location)
{
    for (Layer *layer : qAsConst(m_layers)) {
        if (auto *http = dynamic_cast<HttpLayer *>(layer))
            http->addFileLocation(fileId, QUrl(location, QUrl::TolerantMode));
    }
}

void Cache::removeFileLocation(const QUuid &fileId)
{
    for (Layer *layer : qAsConst(m_layers)) {
        if (auto *http = dynamic_cast<HttpLayer *>(layer))
            http->removeFileLocation(fileId);
    }
}

void Cache::clearCache(const QUuid &fileId)
{
    for (Layer *layer : qAsConst(m_layers))
        layer->clear(fileId);
}

void Cache::clearOtherVersions(const QUuid &fileId, FileVersion version)
{
    for (Layer *layer : qAsConst(m_layers))
        layer->clearOtherVersions(fileId, version);
}

FileVersion Cache::fileVersion(const QUuid &fileId)
{
    HttpLayer *http = findLayer<HttpLayer>();
    return http ? versionOf(http->fileValidator(fileId)) : 0;
}

bool Cache::refreshFileVersion(const QUuid &fileId, FileVersion &version)
{
    HttpLayer *http = findLayer<HttpLayer>();
    QByteArray validator;
    // On failure the caller's version stays as it was.
    if (!http || !http->refreshValidator(fileId, validator))
        return false;
    version = versionOf(validator);
    return true;
}

} // namespace Cache
