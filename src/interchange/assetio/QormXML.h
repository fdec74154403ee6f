#pragma once

#include "interchange/assetio/ImportOptions.h"
#include "records/base/CustomSystemData.h"
#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class QDomDocument;
class QDomElement;
class QDomNode;

// The program's own XML: the "qorm" document frame (version 2 written, version 1 read), the
// custom-field block, the resource URL prefix, and the log-entry and capture-marker trees.
// A log entry is written as a "marker" element. Stateless; any thread.
namespace AssetIO {

QDomElement createQormRootElement(QDomDocument &document);
// The root's "version" as a decimal number; 0 when absent or not a number.
int getQormXMLVersion(const QDomDocument &document);
// "http://host:12010/" for the files host the service monitor knows (brackets for IPv6);
// empty, with a warning, when it knows none.
QString filesPrefix();

// Appends "custom" with one "customfield" per value, in key order; names maps keys to the
// user names written beside them.
void customToXML(QDomDocument &document, QDomNode &parent, const Qorm::CustomSystemData &record,
    const QMap<QString, QString> &names);
// Values under their user name (else their key): texts, or string lists for "value" children.
QMap<QString, QVariant> customFromXML(const QDomElement &element);

void logEntryToXML(QDomDocument &document, QDomNode &parent, const Qorm::LogEntryData &entry, ExportOptions options);
void logEntriesToXML(
    QDomDocument &document, QDomNode &parent, const QList<Qorm::LogEntryData> &entries, ExportOptions options);
void markerListToXML(
    QDomDocument &document, QDomNode &parent, const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options);
QByteArray logEntriesToXML(const QList<Qorm::LogEntryData> &entries, ExportOptions options);
// The same bytes as logEntriesToXML.
QByteArray markerListToXML(const QList<Qorm::LogEntryData> &entries, ExportOptions options);

// The "logentry" elements below the container.
QList<Qorm::LogEntryData> logEntriesFromXML(const QDomElement &container, int version);
// The "marker" elements below the container: version 1 markers, else log entries.
QList<Qorm::LogEntryData> markerListFromXML(const QDomElement &container, int version);
// The document's one "logentries" element; nothing when there are none or several.
QList<Qorm::LogEntryData> logEntriesFromXML(const QDomDocument &document);
// A log-entry or marker document of either version; every "markers" element is read.
QList<Qorm::LogEntryData> markerListFromXML(const QDomDocument &document);
// Nothing when the bytes are not well-formed XML.
QList<Qorm::LogEntryData> logEntriesFromXML(const QByteArray &bytes);
QList<Qorm::LogEntryData> markerListFromXML(const QByteArray &bytes);

// The frame's serialisation of a document built on createQormRootElement, without a
// document type line.
QByteArray qormDocumentBytes(const QDomDocument &document);
// A document of type "qorm" parsed from the bytes; false when they are not well-formed.
bool loadQormDocument(QDomDocument &document, const QByteArray &bytes);
// The timecode text of the format: hh:mm:ss:ff:num/den, "--:--:--:--:--" when not set.
QString timecodeText(const Media::Timecode &timecode);

} // namespace AssetIO
