#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// The XML that accompanies a clip from an EVS server: only its clip name is read here; other
// values come through a metadata mapping. Stateless; any thread.
namespace AssetIO::EVS {

// The first "XT_ClipName" anywhere in the document; an empty name, with why in *error when
// given, for bytes that are no XML or break the XML bounds.
ClipExport clipDataFromXML(
    const QByteArray &bytes, const QList<Qorm::CustomMetaDataFieldData> &customFields, QString *error = nullptr);
// Document path to the field it feeds.
QMap<QString, QString> customFieldImportMap();

} // namespace AssetIO::EVS
