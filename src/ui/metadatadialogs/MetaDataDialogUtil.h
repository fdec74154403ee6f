#pragma once

#include "records/mappings/ImportExportFormat.h"
#include "records/mappings/MetadataMapping.h"

#include <QByteArray>
#include <QList>
#include <QString>

class AssetEntry;

// True when every entry holds a live clip; true for an empty list.
bool areAllClips(const QList<AssetEntry> &entries);

// True when some mapping of the list has that base format.
bool haveMappingFormat(const QList<Qorm::MetadataMapping> &mappings, const AssetIO::ImportExportFormat &format);

// The most of a file's head that tells its kind.
constexpr int ImportSniffSize = 1024;

// The kind a file's first bytes name, ImportExportInvalid when none: what lies before the first
// zero byte, as lower-case UTF-8, holding "squarebox" or "catdv" (CatDV), "xmeml" (FCP),
// "evs_metadata" (EVS), "all_instances" (SportsCode) or "<qorm" (own XML), asked in that order.
AssetIO::ImportExportFormat importFormatOfHead(const QByteArray &head);

// What an import path names, looked at off the GUI thread (it may lie on a slow share).
struct ImportPathKind
{
    bool exists = false;
    // Only regular files are opened: a FIFO or device would hold the reader.
    bool regular = false;
    // ImportExportInvalid when not recognised.
    AssetIO::ImportExportFormat format = AssetIO::ImportExportInvalid;
};

// By the suffix "aaf" (any case) without reading, else by the head of a regular file.
ImportPathKind importPathKind(const QString &path);
