#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/ImportMap.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class QDomDocument;
class QDomElement;

// The XML sidecars of the CatDV catalogue: a "CLIPS" document of "CLIP" elements whose
// "EVENTS" text lists markers ("Event") and log entries ("Range"), a line each with tab-separated
// fields. Stateless; any thread.
namespace AssetIO::CatDV {

ClipExport clipDataFromClipElement(const QDomElement &element);
// One clip per "CLIP" element at any depth, in document order; the events of a clip inside
// another, and the texts of one inside a user field, are its own.
QList<ClipExport> clipDataFromXML(QDomDocument &document);
// The same in one streaming pass, without a DOM of the file; empty, with why in *error when
// given, when the bytes are no XML or break the XML bounds.
QList<ClipExport> clipDataFromXML(const QByteArray &bytes, QString *error = nullptr);
// The whole document, UTF-8 with its declaration.
QByteArray clipDataToXML(const QList<ClipExport> &clips);

// Clip name, tape and notes, and the path of every user field the file holds, by its "name".
// The scan ends at the file's first XML fault or break of the XML bounds (elements nested deeper
// than the clip readers read among them), keeping what it read before; why in *error when given,
// empty when it read the whole file or could not open it.
ImportMap customFieldImportMap(const QString &path, QString *error = nullptr);

} // namespace AssetIO::CatDV
