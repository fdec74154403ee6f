/*
 * Sets one reader per sidecar format in the shared table, wrapping each format's parser so that it
 * fits the common signature.
 */
#include "interchange/assetio/SidecarReaderRegistration.h"

#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/EVSXML.h"
#include "interchange/assetio/FCPClipImport.h"
#include "interchange/assetio/SidecarReaders.h"
#include "interchange/assetio/SportsCodeXML.h"

namespace AssetIO {

void registerSidecarReaders()
{
    using Fields = QList<Qorm::CustomMetaDataFieldData>;
    setSidecarClipReader(ImportExportFCPXML, [](const QByteArray &bytes, const Fields &assetFields, QString *error) {
        QList<ClipExport> clips;
        for (const NLE::FCP::InterchangeFormat::FCPClipData &clip : FCP::clipDataFromXML(bytes, error))
            clips.append(FCP::clipExportFromFCPClipData(clip, assetFields));
        return clips;
    });
    // This parser takes no custom fields, so the argument is dropped.
    setSidecarClipReader(ImportExportCatDVXML,
        [](const QByteArray &bytes, const Fields &, QString *error) { return CatDV::clipDataFromXML(bytes, error); });
    // An EVS sidecar describes one clip.
    setSidecarClipReader(ImportExportEVSXML, [](const QByteArray &bytes, const Fields &assetFields, QString *error) {
        // The parser returns a clip in any case, so success is judged by the message. The local
        // string makes that work when the caller passes no error pointer; on success the caller's
        // string is overwritten with an empty one.
        QString why;
        const ClipExport clip = EVS::clipDataFromXML(bytes, assetFields, &why);
        if (error)
            *error = why;
        return why.isEmpty() ? QList<ClipExport> {clip} : QList<ClipExport>();
    });
    setSidecarLogEntryReader(
        ImportExportSportsCodeXML, [](const QByteArray &bytes, const Media::FrameRate &rate, QString *error) {
            return SportsCode::adaptToLogEntries(SportsCode::sportsCodeFileFromXML(bytes, error), rate);
        });
}

} // namespace AssetIO
