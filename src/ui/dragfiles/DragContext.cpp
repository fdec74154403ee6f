/*
 * Reads the preferences and the current template into one DragContext, so that later steps need
 * not ask for them again.
 */
#include "ui/dragfiles/DragContext.h"

#include "model/customui/CustomUI.h"
#include "model/dragexport/DragUtil.h"

namespace DragFiles {

DragContext DragContext::current()
{
    DragContext context;
    context.editor = NLE::preferredNLE();
    context.fcpVersion = NLE::FCP::preferredVersion();
    context.anamorphic = DragUtil::alwaysDragAsAnamorphic();
    const CustomUI *custom = CustomUI::instance();
    const Qorm::CustomConfiguration &configuration = custom->configuration();
    // Without a valid template both field lists stay empty, while the mapping below is asked for
    // either way.
    if (configuration.isValid()) {
        context.assetFields = configuration.fields(Qorm::CustomMetaDataFieldData::Assets);
        context.logFields = configuration.fields(Qorm::CustomMetaDataFieldData::Logs);
    }
    context.fcpMapping = custom->metadataMappingForFormat(AssetIO::ImportExportFCPXML);
    return context;
}

} // namespace DragFiles
