#include "interchange/assetio/EVSXML.h"

#include "interchange/devices/DeviceXML.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>

namespace AssetIO::EVS {

ClipExport clipDataFromXML(const QByteArray &bytes, const QList<Qorm::CustomMetaDataFieldData> &, QString *error)
{
    ClipExport result;
    QDomDocument document;
    // A document that does not parse has no clip name; the lookup says so.
    XmlUtils::loadDomDocument(document, bytes, error);
    result.clip.metaData().setClipName(DeviceXML::extractXMLValue(document, QStringLiteral("XT_ClipName")));
    return result;
}

QMap<QString, QString> customFieldImportMap()
{
    return {
        {QStringLiteral("/EVS_Metadatas/Clips_Infos/Clip/XFile_Clip_Infos/XT_ClipName"), QStringLiteral("CLIPNAME")}};
}

} // namespace AssetIO::EVS
