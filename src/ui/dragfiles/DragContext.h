#pragma once

#include "interchange/nle/NLE.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "util/core/Maybe.h"

#include <QList>

// What the files of one drag are made with, taken on the GUI thread as the drag starts: the
// preferred editing application and Final Cut Pro version, the anamorphic preference and the
// current template's fields and FCP XML mapping. The reads that run on workers take it rather
// than the GUI thread's own state.
namespace DragFiles {

struct DragContext
{
    NLE::NLEType editor = NLE::NoNLE;
    NLE::FCP::FCPVersion fcpVersion = NLE::FCP::FCPX;
    bool anamorphic = true;
    // None without a template.
    QList<Qorm::CustomMetaDataFieldData> assetFields;
    QList<Qorm::CustomMetaDataFieldData> logFields;
    Maybe<Qorm::MetadataMapping> fcpMapping;

    // GUI thread only.
    static DragContext current();
};

} // namespace DragFiles
