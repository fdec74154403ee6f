#pragma once

#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"

#include <QList>
#include <QMap>
#include <QString>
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

    bool isEmpty() const;
    // The supplied texts and custom values as a JSON map; empty texts are left out.
    QVariantMap toJSON() const;
};
