#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "interchange/nle/FCPData.h"
#include "media/core/FrameRate.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class QDomDocument;
class QDomElement;

// The clips of a Final Cut Pro 7 XML ("xmeml") document, read into the records the FCP 7 writer
// fills, and turned into clip exports. Stateless; any thread.
namespace AssetIO::FCP {

// Empty, with why in *error when given, when the bytes do not load as XML.
QList<NLE::FCP::InterchangeFormat::FCPClipData> clipDataFromXML(const QByteArray &bytes, QString *error = nullptr);
// One record per "clip" element at any depth, in document order; the texts of a clip inside a
// field of another are its own.
QList<NLE::FCP::InterchangeFormat::FCPClipData> clipDataFromXML(QDomDocument &document);
NLE::FCP::InterchangeFormat::FCPClipData clipDataFromClipElement(const QDomElement &element);

// "ntsc" TRUE is a 1000/1001 rate of the timebase, FALSE the whole one. Drop frame follows the
// "displayformat" of the first timecode beside or below the rate, else ntsc at 30 and 60. Other
// timebases give a null rate and a warning.
Media::FrameRate frameRateFromElement(const QDomElement &element);

void updateLoggingInfoFromElement(NLE::FCP::InterchangeFormat::FCPClipData &clip, const QDomElement &element);
void updateLabelInfoFromElement(NLE::FCP::InterchangeFormat::FCPClipData &clip, const QDomElement &element);
void updateCommentsFromElement(NLE::FCP::InterchangeFormat::FCPClipData &clip, const QDomElement &element);
// The master and sub-clip times, the media path and the reel, at the record's rate so far. A
// file element that carries only its id is the file of that id written in full elsewhere in the
// document; a subclip's range is FCP 7's "subclipinfo" or Premiere Pro's soft offsets.
void updateFromMediaElement(NLE::FCP::InterchangeFormat::FCPClipData &clip, const QDomElement &element);
// Marker times count from the master start, as the writer writes them; out is the first frame
// after the marker (the entry's out point is the frame before it). An out point of -1, or one
// that leaves the marker no more than one frame, marks one frame. The colour is FCP 7's "color"
// or Premiere Pro's code; a marker with neither has none.
void updateFromMarkerElement(NLE::FCP::InterchangeFormat::FCPClipData &clip, const QDomElement &element);

// Clip name, scene, take, tape, comments, the rate and one log entry per marker.
ClipExport clipExportFromFCPClipData(
    const NLE::FCP::InterchangeFormat::FCPClipData &clip, const QList<Qorm::CustomMetaDataFieldData> &customFields);

// Document path to the search field it feeds.
QMap<QString, QString> customFieldImportMap();

} // namespace AssetIO::FCP
