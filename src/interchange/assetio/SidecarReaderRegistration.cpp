#include "interchange/assetio/SidecarReaderRegistration.h"

#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/EVSXML.h"
#include "interchange/assetio/FCPClipImport.h"
#include "interchange/assetio/SidecarReaders.h"
#include "interchange/assetio/SportsCodeXML.h"

namespace AssetIO {

void registerSidecarReaders()
{
    setSidecarClipReader(
        ImportExportFCPXML, [](const QByteArray &bytes, const QList<Qorm::CustomMetaDataFieldData> &assetFields) {
            QList<ClipExport> clips;
            for (const NLE::FCP::InterchangeFormat::FCPClipData &clip : FCP::clipDataFromXML(bytes))
                clips.append(FCP::clipExportFromFCPClipData(clip, assetFields));
            return clips;
        });
    setSidecarClipReader(
        ImportExportCatDVXML, [](const QByteArray &bytes, const QList<Qorm::CustomMetaDataFieldData> &) {
            return CatDV::clipDataFromXML(bytes);
        });
    // An EVS sidecar describes one clip.
    setSidecarClipReader(
        ImportExportEVSXML, [](const QByteArray &bytes, const QList<Qorm::CustomMetaDataFieldData> &assetFields) {
            return QList<ClipExport> {EVS::clipDataFromXML(bytes, assetFields)};
        });
    setSidecarLogEntryReader(ImportExportSportsCodeXML, [](const QByteArray &bytes, const Media::FrameRate &rate) {
        return SportsCode::adaptToLogEntries(SportsCode::sportsCodeFileFromXML(bytes), rate);
    });
}

} // namespace AssetIO
