#pragma once

#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVariant>

// Metadata supplied for one asset from outside its files (a card's sidecar, a file-name mapping,
// values handed to a scan), in the form the scans take over.
class ScanAssetMetaData
{
public:
    QString clipName;
    QString scene;
    QString project;
    QString take;
    QString tape;
    QString comments;
    QMap<QString, QVariant> customData;
    QList<Qorm::LogEntryData> logEntries;
    QList<Qorm::OldCaptureMarker> markers;
    // Unset: -1 IDs, null UUIDs, a zero offset.
    qint64 projectID = -1;
    qint64 projectFolderID = -1;
    QUuid assetUUID;
    QUuid assetAssociationUUID;
    QUuid captureUUID;
    qint64 thumbnailOffset = 0;

    bool isEmpty() const;
    // Fills what this record lacks from the other: empty texts, unset identifiers and custom
    // values of names it has not; the other's log entries and markers follow this one's.
    void combine(const ScanAssetMetaData &other);
    // The supplied texts and custom values as a JSON map; empty texts are left out.
    QVariantMap toJSON() const;
};
