#pragma once

#include "interchange/nle/FCPData.h"
#include "interchange/nle/NLE.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace NLE::FCP {

// A writer of interchange XML: each operation returns the whole document, or empty bytes when
// there is nothing to write.
class IInterchangeFormat
{
public:
    virtual ~IInterchangeFormat();
    virtual QByteArray createXMLClipData(const InterchangeFormat::FCPClipData &clip) = 0;
    virtual QByteArray createXMLMultiClipData(const InterchangeFormat::FCPMultiClipData &multiClip) = 0;
    virtual QByteArray createXMLSequenceData(const InterchangeFormat::FCPSequenceData &sequence) = 0;
    virtual QByteArray createXMLProjectData(const InterchangeFormat::FCPBinData &bin) = 0;
    virtual QByteArray createXMLMultiClipSequenceData(const InterchangeFormat::FCPMultiClipSequenceData &sequence) = 0;

    // The process-wide writer, never owned by the caller. A version replaces it with one made
    // for that version (Premiere Pro's while that is the preferred application); without one
    // the current writer is kept, and the first is made for version 10.
    static IInterchangeFormat *instance(const FCPVersion *version = nullptr);
};

// The writers' factories: each returns a new writer, owned by the caller, or null when it has
// none for the version.
IInterchangeFormat *InterchangeFormat5to7Factory(FCPVersion version);
IInterchangeFormat *InterchangeFormatPremiereFactory(FCPVersion version);
IInterchangeFormat *InterchangeFormatXFactory(FCPVersion version);

} // namespace NLE::FCP

namespace NLE::FCP::InterchangeFormat {

// The "version" of an xmeml document for the preferred version: 3, 4 or 5.
int xmemlVersion();
int xmemlVersionAsInt();

// The documents of the current writer.
QByteArray createXMLClipData(const FCPClipData &clip);
QByteArray createXMLMultiClipData(const FCPMultiClipData &multiClip);
QByteArray createXMLSequenceData(const FCPSequenceData &sequence);
QByteArray createXMLProjectData(const FCPBinData &bin);
QByteArray createXMLMultiClipSequenceData(const FCPMultiClipSequenceData &sequence);

// The same documents written to new files in the private drag folder; the file's absolute
// path, or empty when nothing was written.
QString createXMLClipFile(const FCPClipData &clip);
QString createXMLMultiClipFile(const FCPMultiClipData &multiClip);
QString createXMLSequenceFile(const FCPSequenceData &sequence);
QString createXMLProjectFile(const FCPBinData &bin);
QString createXMLMultiClipSequenceFile(const FCPMultiClipSequenceData &sequence);

// Writes the bytes to a new file named after the base ("fcptmp" for none) with the suffix of
// the preferred version; its path, or empty (and no file) when it could not be written whole.
QString createTemporaryFile(const QString &baseName, const QByteArray &data);
// Deletes every file written so far.
void cleanup();
// The files written so far, in the order written.
QStringList temporaryFiles();

// The clip's media path as the URL of "pathurl" and "src".
QString filePath(const FCPClipData &clip);

} // namespace NLE::FCP::InterchangeFormat
