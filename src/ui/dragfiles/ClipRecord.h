#pragma once

#include "interchange/nle/FCPData.h"
#include "model/assets/Clip.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "ui/dragfiles/DragContext.h"

#include <QList>

// The interchange record of a live clip, as every clip that goes out as FCP, Premiere Pro or
// Final Cut Pro X XML is described: media path, names, the codec code editing applications
// expect, format, audio, times, texts, the template's FCP logging fields and the anamorphic
// flag. The drag sets the range, markers and names that depend on it.
namespace DragFiles {

// Reads nothing the GUI thread owns: a drag's worker calls it.
NLE::FCP::InterchangeFormat::FCPClipData createFCPClipData(
    const Qorm::ClipPtr &clip, const QList<Qorm::CustomMetaDataFieldData> &definitions, const DragContext &context);
// With the GUI thread's context.
NLE::FCP::InterchangeFormat::FCPClipData createFCPClipData(
    const Qorm::ClipPtr &clip, const QList<Qorm::CustomMetaDataFieldData> &definitions);
// Replaces the record's code when it is exactly the code of the text.
void swapFourCC(NLE::FCP::InterchangeFormat::FCPClipData &record, const char *code, const Media::FourCC &replacement);

} // namespace DragFiles
