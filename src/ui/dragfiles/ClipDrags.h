#pragma once

#include "interchange/nle/FCPData.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "records/interchange/InterchangeData.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QFileInfo>

// The files of clip drags: an AAF file the metadata service builds, interchange XML written
// here, or the media file itself, as the clip's wrapper and the preferred editing application
// decide. Each gives an empty file info when there is nothing to drag, and logs why.
namespace DragFiles {

QFileInfo createMasterClipFile(const Qorm::ClipPtr &clip);
QFileInfo createSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in, const Media::Timecode &out,
    const QString &name, const QString &comment);
QFileInfo createLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment);
// The shared core; the log entry id is -1 for a plain subclip.
QFileInfo innerCreateSubClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment);

// The online clip that holds the period, the clip itself first when it does.
Qorm::ClipPtr clipToDrag(const Qorm::ClipPtr &clip, const Media::TimecodePeriod &period);
// The capture's log entries inside the period as the service's markers (sorted by frame, counted
// from zero) and as the record's clip markers (in reply order).
struct Markers
{
    QList<Interchange::MarkerEntry> service;
    QList<NLE::FCP::InterchangeFormat::FCPMarkerEntry> clip;
};
Markers markersFromLogEntries(int captureID, const Media::TimecodePeriod &period, const Media::Timecode &zero);
// The clip's values of the definitions that have one.
QList<Interchange::CustomField> clipCustomFields(
    const Qorm::ClipPtr &clip, const QList<Qorm::CustomMetaDataFieldData> &definitions);
// Added when the value is set and no field of that name is there yet.
void addNamedField(const QString &name, QList<Interchange::CustomField> &fields, const QString &value);
Interchange::FileIDAndPaths fileIDAndPaths(const Qorm::ClipPtr &clip, int editor);

} // namespace DragFiles
