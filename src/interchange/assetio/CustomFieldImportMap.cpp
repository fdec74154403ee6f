#include "interchange/assetio/CustomFieldImportMap.h"

#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/Conversions.h"
#include "interchange/assetio/EVSXML.h"
#include "interchange/assetio/FCPClipImport.h"

namespace AssetIO {

ImportMap customFieldImportMap(ImportExportFormat format, const QString &fileName)
{
    switch (format) {
    case ImportExportQormXML:
        return QormXML::customFieldImportMap();
    case ImportExportFCPXML:
        return FCP::customFieldImportMap();
    case ImportExportCatDVXML:
        return CatDV::customFieldImportMap(fileName);
    case ImportExportEVSXML:
        return EVS::customFieldImportMap();
    default:
        return {};
    }
}

} // namespace AssetIO
