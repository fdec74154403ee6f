#pragma once

#include "interchange/assetio/MetadataXMLReader.h"

#include <QHash>
#include <QIODevice>
#include <QList>
#include <QSharedPointer>
#include <QXmlQuery>

// The XML mapping readers of formats the program has a full importer for: the sidecar is read
// with that importer first (SidecarReaders.h), what it found is merged into the asset's values
// where the mapping leaves them, and then the mapping pass of MetadataXMLReader runs over the
// same device. A null device gives an empty record.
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
    // The clips the device's document describes, in document order.
    virtual QList<AssetMetaData> clipList(QIODevice *device);

    // The first clip whose name is the asset's file base name or, else, its clip name (exact
    // case); an empty record when none is.
    AssetMetaData findMatch(const QList<AssetMetaData> &clips, const AssetMetaData &asset);
    // "/CLIP/" in every match becomes "/CLIP[@INDEX="index"]/".
    void applyClipIndex(const QString &index, Qorm::MetadataMapping &mapping);

    // The document cut into one small document per CLIP ancestor path and INDEX: the bare
    // ancestor elements around every CLIP of that path and INDEX, copied whole. A query that
    // starts at such a clip and stays inside it gives the same over its small document as over
    // the whole file, so each asset's queries read its own clip rather than every clip. Not
    // usable (and the whole file is queried) when the document declares namespaces, has a DTD or
    // entity references, or is not well formed.
    struct ClipDocuments
    {
        bool usable = false;
        QHash<QString, QByteArray> documents; // by clipDocumentKey()
    };
    virtual QSharedPointer<const ClipDocuments> clipDocuments(QIODevice *device);
    static QSharedPointer<const ClipDocuments> cutClipDocuments(const QByteArray &bytes);
    static QString clipDocumentKey(const QStringList &ancestors, const QString &index);
    // The key of the small document that answers the converted expression as the whole file
    // would, for the clip of that INDEX; empty when only the whole file can.
    static QString clipLocalKey(const QString &expression, const QString &index);
    // What to ask of that small document: the expression with its first clip step back without
    // the INDEX, which only the clips of that INDEX there hold.
    static QString clipLocalExpression(const QString &expression, const QString &index);

private:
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

    QSharedPointer<const ClipDocuments> clipDocuments(QIODevice *device) override;

    QIODevice *cachedClipListDevice = nullptr; // compared only
    QList<AssetMetaData> cachedClipList;
    QIODevice *cachedClipDocumentsDevice = nullptr; // compared only
    QSharedPointer<const ClipDocuments> cachedClipDocuments;
};

} // namespace AssetIO
