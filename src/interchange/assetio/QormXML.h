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
// A field belongs to the nearest "custom" element round it, a value to the nearest field and a
// text to the nearest field or value.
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
// The "marker" elements below the container: version 1 markers, else log entries; in a
// version 2 container a marker written as a capture marker (a time, no in or out) reads as a
// version 1 one.
QList<Qorm::LogEntryData> markerListFromXML(const QDomElement &container, int version);
// One "marker" element of a markers container as markerListFromXML reads it; capture is set for
// a version 2 marker written as a capture marker. False when it holds no time.
bool markerFromXML(const QDomElement &element, int version, Qorm::LogEntryData &entry, bool &capture);
// One "logentry" element as logEntriesFromXML reads it; false when it holds no time.
bool logEntryFromXML(const QDomElement &element, Qorm::LogEntryData &entry);
// The document's one "logentries" element; nothing when there are none or several.
QList<Qorm::LogEntryData> logEntriesFromXML(const QDomDocument &document);
// A log-entry or marker document of either version; every "markers" element is read.
QList<Qorm::LogEntryData> markerListFromXML(const QDomDocument &document);
// Nothing, with why in *error when given, when the bytes are not well-formed XML or break the
// XML bounds. One streaming pass, no DOM of the file.
QList<Qorm::LogEntryData> logEntriesFromXML(const QByteArray &bytes, QString *error = nullptr);
QList<Qorm::LogEntryData> markerListFromXML(const QByteArray &bytes, QString *error = nullptr);

// Text as the own XML carries it. XML 1.0 has no way to write the C0 controls but tab, line
// feed and carriage return, U+FFFE, U+FFFF or an unpaired surrogate, so the writers put
// "_xHHHH_" (four upper-case hexadecimal digits) in their place and "_x005F_" for an underscore
// that would begin such a form, as written (the form of ECMA-376's ST_Xstring); the readers turn
// both back. A text of blanks alone, which XML readers take for layout and drop, is written with
// its first blank in that form. Every other text reads as written, "_x0041_" included.
QString escapeOwnXmlText(const QString &text);
QString unescapeOwnXmlText(const QString &text);
// The bytes of a UTF-8 own-XML document with such characters written as they are (files
// written before the escape) put in that form, so that they parse; the bytes themselves when
// they hold none, or when the document is in another encoding (XmlUtils::readsAsUtf8), which
// the writers never use.
QByteArray ownXmlBytes(const QByteArray &bytes);

// The frame's serialisation of a document built on createQormRootElement, without a
// document type line.
QByteArray qormDocumentBytes(const QDomDocument &document);
// A document of type "qorm" parsed from the bytes; false when they are not well-formed or break
// the XML bounds (why in *message when given, as XmlUtils::loadDomDocument gives it).
bool loadQormDocument(QDomDocument &document, const QByteArray &bytes, QString *message = nullptr);
// The timecode text of the format: hh:mm:ss:ff:num/den, "--:--:--:--:--" when not set.
QString timecodeText(const Media::Timecode &timecode);

} // namespace AssetIO
