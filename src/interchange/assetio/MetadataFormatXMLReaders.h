#pragma once

#include "interchange/assetio/MetadataXMLReader.h"

#include <QHash>
#include <QIODevice>
#include <QList>
#include <QSharedPointer>
#include <QXmlItem>
#include <QXmlQuery>

// The XML mapping readers of formats the program has a full importer for: the sidecar is read
// with that importer first (SidecarReaders.h), what it found is merged into the asset's values
// where the mapping leaves them, and then the mapping pass of MetadataXMLReader runs over the
// same device. A null device gives an empty record; a sidecar the importer cannot read (not
// well-formed, beyond the XML bounds) the record the scan started from with a warning saying
// why (refused says it too), without the pass.
namespace AssetIO {

// Own XML: the first clip, else image, else file of the document.
class MetadataQormXMLReader : public MetadataXMLExtendedReader
{
public:
    using MetadataXMLExtendedReader::MetadataXMLExtendedReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    using MetadataXMLExtendedReader::scan;
};

// Final Cut Pro 7 XML: the first clip.
class MetadataFCP7XMLReader : public MetadataXMLExtendedReader
{
public:
    using MetadataXMLExtendedReader::MetadataXMLExtendedReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    using MetadataXMLExtendedReader::scan;
};

// EVS XML: the file's clip.
class MetadataEVSXMLReader : public MetadataXMLExtendedReader
{
public:
    using MetadataXMLExtendedReader::MetadataXMLExtendedReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    using MetadataXMLExtendedReader::scan;
};

// SportsCode XML: the file's instances replace the asset's log entries (at 100 frames per
// second); nothing else is merged.
class MetadataSportsCodeXMLReader : public MetadataXMLExtendedReader
{
public:
    using MetadataXMLExtendedReader::MetadataXMLExtendedReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    using MetadataXMLExtendedReader::scan;
};

// CatDV XML: a file of many clips. The asset's clip is found by file name, then clip name, and
// the mapping's paths are narrowed to that clip's CLIP element by its INDEX.
class MetadataCatDVXMLReader : public MetadataXMLExtendedReader
{
public:
    using MetadataXMLExtendedReader::MetadataXMLExtendedReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    using MetadataXMLExtendedReader::scan;
    // The clips the device's document describes, in document order; none, with why in
    // clipListError, when the importer cannot read it.
    virtual QList<AssetMetaData> clipList(QIODevice *device);
    QString clipListError;

    // The first clip whose name is the asset's file base name or, else, its clip name (exact
    // case); an empty record when none is.
    AssetMetaData findMatch(const QList<AssetMetaData> &clips, const AssetMetaData &asset);
    // "/CLIP/" in every match becomes "/CLIP[@INDEX="index"]/".
    void applyClipIndex(const QString &index, Qorm::MetadataMapping &mapping);

    // The whole document, focused once, with its namespaces, and per clip path and INDEX its
    // CLIP elements in document order. A query that starts at such a clip and stays inside it
    // gives, run from each of them in turn, what it gives over the whole file, so each asset's
    // queries read its own clip rather than every clip. Null when the document cannot be
    // focused.
    struct ClipNodes
    {
        QSharedPointer<QXmlQuery> document;
        QMap<QString, QString> namespaces;
        // By the path to the clips (the names from the root), then INDEX; filled as asked.
        QHash<QString, QHash<QString, QVector<QXmlItem>>> clips;
    };
    virtual QSharedPointer<ClipNodes> clipNodes(QIODevice *device);
    static QString clipDocumentKey(const QStringList &ancestors, const QString &index);
    // The key (path and INDEX) of the clips from which the converted expression gives what the
    // whole file would, for the clip of that INDEX; empty when only the whole file can.
    static QString clipLocalKey(const QString &expression, const QString &index);
    // What to ask from each of those clips: the expression after its first clip step.
    static QString clipLocalExpression(const QString &expression, const QString &index);

private:
    // The clips with an INDEX right below the path (names from the root, joined by "/").
    QHash<QString, QVector<QXmlItem>> clipsBelow(const ClipNodes &nodes, const QString &head);

    // Per rule with its clip step taken out: the path to the clips and what to ask from each of
    // them; no question where only the whole file can answer.
    QHash<QString, QPair<QString, QString>> m_localRules;
    // The clip list findMatch last indexed (shared, not copied) and its first clip of each name.
    QList<AssetMetaData> m_indexedClips;
    QHash<QString, int> m_clipsByName;
};

// Keeps the focused query of the last device, so that every mapping pass of one import works
// on the document parsed once. Keyed on the device object alone.
template<typename Reader>
class CachedMetadataXMLReader : public Reader
{
public:
    using Reader::Reader;
    ~CachedMetadataXMLReader() override = default;

    QSharedPointer<QXmlQuery> focus(QIODevice *device) override
    {
        if (device != cachedFocusDevice) {
            cachedFocus = Reader::focus(device);
            cachedFocusDevice = device;
        }
        return cachedFocus;
    }

    QIODevice *cachedFocusDevice = nullptr; // compared only
    QSharedPointer<QXmlQuery> cachedFocus;
};

// The CatDV reader the factory makes: it also keeps the clip list of the last device, so a
// sidecar of many clips is read into clips once per import.
class CachedMetadataCatDVXMLReader : public CachedMetadataXMLReader<MetadataCatDVXMLReader>
{
public:
    using CachedMetadataXMLReader<MetadataCatDVXMLReader>::CachedMetadataXMLReader;
    ~CachedMetadataCatDVXMLReader() override = default;

    QList<AssetMetaData> clipList(QIODevice *device) override;

    QSharedPointer<ClipNodes> clipNodes(QIODevice *device) override;

    QIODevice *cachedClipListDevice = nullptr; // compared only
    QList<AssetMetaData> cachedClipList;
    QIODevice *cachedClipNodesDevice = nullptr; // compared only
    QSharedPointer<ClipNodes> cachedClipNodes;
};

} // namespace AssetIO
