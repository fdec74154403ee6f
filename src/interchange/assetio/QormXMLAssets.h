#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/ImportOptions.h"
#include "records/assets/AssetData.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QDomDocument;
class QDomElement;
class QDomNode;

// Asset documents of the own XML: clips, files and images with their locations, on the frame
// and trees of QormXML.h. Which elements are written follows the export options. Stateless.
namespace AssetIO {

// "status", "comments", "thumbnail" and the asset's custom block; nothing without
// exportAssetMetadata.
void assetToXml(QDomDocument &document, QDomNode &parent, const Qorm::AssetData &asset, ExportOptions options,
    unsigned int statusFlags);
void locationsToXML(QDomDocument &document, QDomElement &parent, const QList<Qorm::LocationData> &locations,
    const QString &elementName);
void fileToXML(QDomDocument &document, QDomNode &parent, const Qorm::FileLocationData &file, ExportOptions options);
void imageToXML(QDomDocument &document, QDomNode &parent, const Qorm::ImageEssenceData &image, ExportOptions options);
void clipToXML(QDomDocument &document, QDomNode &parent, const Qorm::ClipData &clip,
    const QList<Qorm::LogEntryData> &logEntries, const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options);

QByteArray clipToXML(const Qorm::ClipData &clip, const QList<Qorm::LogEntryData> &logEntries,
    const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options);
QByteArray clipToXML(const Qorm::ClipData &clip, ExportOptions options);
QByteArray clipToXML(const ClipExport &clipExport, ExportOptions options);
QByteArray fileToXML(const Qorm::FileLocationData &file, ExportOptions options);
// Written with its document type line.
QByteArray imageToXML(const Qorm::ImageEssenceData &image, ExportOptions options);
QByteArray assetsToXML(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &images,
    const QList<Qorm::FileLocationData> &files, const QList<Qorm::LogEntryData> &logEntries, ExportOptions options);

// Clip texts, custom values, one video location, the log entries of every container and the
// capture markers written with the clip: an entry belongs to the nearest container of its kind
// round it, and a container to the nearest clip. The byte-level reader reads in one streaming
// pass. The byte-level readers give nothing, with why in *error when given, for bytes that are
// not well-formed XML or break the XML bounds.
QList<ClipExport> clipDataFromXML(const QDomDocument &document);
QList<ClipExport> clipDataFromXML(const QByteArray &bytes, QString *error = nullptr);
// Comments and custom values of every "image" (or "file") element, at any depth.
QList<Qorm::AssetData> imageDataFromXML(const QDomDocument &document);
QList<Qorm::AssetData> imageFromXML(const QByteArray &bytes, QString *error = nullptr);
QList<Qorm::AssetData> fileDataFromXML(const QDomDocument &document);
QList<Qorm::AssetData> fileFromXML(const QByteArray &bytes, QString *error = nullptr);

} // namespace AssetIO
