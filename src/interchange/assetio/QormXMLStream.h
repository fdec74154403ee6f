#pragma once

#include "interchange/assetio/AssetMetaData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// The byte-level readers of the own XML in one streaming pass: what the element-level readers
// of QormXML.h and QormXMLAssets.h take from a document, read straight into the records
// without a DOM of the whole file. The results are those the element-level readers give for
// the same document; a document that is not well-formed or breaks the XML bounds reads as none.
namespace AssetIO::QormXMLStream {

struct Container
{
    bool logEntries = false; // "logentries", else "markers"
    bool insideMarkers = false; // within another "markers" element
    // Of a container not inside another of its kind, the entries of it and of those of its kind
    // inside it, in document order; none of one inside another.
    QList<Qorm::LogEntryData> entries;
    // Per entry: it was written as a capture marker (a time, no in or out).
    QVector<bool> captureMarkers;
};

struct Document
{
    bool read = false;
    // Why it was not read: the reader's error (XmlUtils::readerError).
    QString error;
    int version = 0;
    QList<ClipExport> clips;
    // Every "logentries" and "markers" element of the document, in document order; only
    // collected when asked for.
    QVector<Container> containers;
};

enum Content { Clips, Containers };
Document read(const QByteArray &bytes, Content content);

// The document-level readers of QormXML.h over the containers.
QList<Qorm::LogEntryData> logEntries(const Document &document);
QList<Qorm::LogEntryData> markerList(const Document &document);

} // namespace AssetIO::QormXMLStream
