#pragma once

#include "playback/cache/Layer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

namespace Cache {

// One chain of block-cache layers, bottom first; what the rest of the program reads cached
// files through. Files are named by a file id that the concrete caches make from their URLs;
// their locations are handed to the chain's HTTP layers while devices read them. Any thread
// may call it: the layers lock for themselves, and the chain is fixed once built.
class Cache
{
public:
    Cache();
    virtual ~Cache();

    // Owns the layer and puts it on top of the chain.
    void addLayer(Layer *layer);
    QList<Layer *> layers() const { return m_layers; }
    // The first layer of that type, bottom first; null when there is none.
    template<typename T>
    T *findLayer() const
    {
        for (Layer *layer : m_layers) {
            if (T *found = dynamic_cast<T *>(layer))
                return found;
        }
        return nullptr;
    }

    // A section of version 0 is read at the version the file has now.
    QByteArray getSection(const FileSection &section);
    // The section of exactly its version (0: of a file its server gives no validator).
    QByteArray getSectionOfItsVersion(const FileSection &section);
    // -1 when no layer knows the file.
    qint64 fileSize(const QUuid &fileId);

    // The file id of a URL; the base has none (the null id, with a warning).
    virtual QUuid urlToFileId(const QString &url) const;
    // Registers the location with every HTTP layer of the chain.
    virtual void addFileLocation(const QUuid &fileId, const QString &location);
    void removeFileLocation(const QUuid &fileId);
    // Every layer forgets the file's blocks, bottom first.
    void clearCache(const QUuid &fileId);
    // Every layer forgets the file's blocks of other versions than that one, bottom first.
    void clearOtherVersions(const QUuid &fileId, FileVersion version);
    // The version of the file the chain's HTTP layer last learned (asking when it knows none
    // yet); 0 when there is no HTTP layer or the server gives no validator.
    FileVersion fileVersion(const QUuid &fileId);
    // Asks the server for the file's version now; false when it cannot be had (and always
    // without an HTTP layer).
    bool refreshFileVersion(const QUuid &fileId, FileVersion &version);

private:
    Cache(const Cache &) = delete;
    Cache &operator=(const Cache &) = delete;

    QList<Layer *> m_layers;
};

} // namespace Cache
