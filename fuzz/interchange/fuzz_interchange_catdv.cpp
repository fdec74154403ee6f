// Feeds fuzzed bytes to the CatDV XML reader, writes what it read and reads that again, with
// CatDV sidecars as seeds; the import map's scan reads the same bytes from a file. The streaming
// reader must give what the reader over the tree gives.
#include "FuzzSupport.h"

#include "interchange/assetio/CatDVXML.h"
#include "records/assets/VideoEssenceData.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>

#include <QTemporaryFile>

#include <cstdint>

namespace {

QVariantList valuesOf(const QList<AssetIO::ClipExport> &clips)
{
    QVariantList list;
    for (const AssetIO::ClipExport &clip : clips) {
        QVariantList entries;
        for (const Qorm::LogEntryData &e : clip.logEntries)
            entries << e.name() << e.comment() << e.inTime().toString(Media::Timecode::FormatWithRate)
                    << e.outTime().toString(Media::Timecode::FormatWithRate);
        for (const Qorm::OldCaptureMarker &m : clip.markers)
            entries << m.comment() << m.time().toString(Media::Timecode::FormatWithRate);
        QVariantList locations;
        for (const Qorm::VideoEssenceData &video : clip.clip.videoEssence())
            locations << video.fileLocationData().filePath();
        list << QVariant(QVariantList {clip.clip.metaData().clipName(), clip.clip.assetData().comments(),
            clip.clip.metaData().scene(), clip.clip.metaData().take(), clip.clip.capture().project(),
            clip.clip.capture().tape(), QVariant(clip.clip.assetData().customData()), locations, entries});
    }
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const QList<AssetIO::ClipExport> clips = AssetIO::CatDV::clipDataFromXML(bytes);
    QDomDocument document;
    const bool parsed = XmlUtils::loadDomDocument(document, bytes);
    check(valuesOf(clips) == (parsed ? valuesOf(AssetIO::CatDV::clipDataFromXML(document)) : QVariantList()));
    // What was read writes out as a document that reads back to as many clips.
    const QList<AssetIO::ClipExport> again = AssetIO::CatDV::clipDataFromXML(AssetIO::CatDV::clipDataToXML(clips));
    check(again.size() == clips.size());
    static QTemporaryFile file;
    if (file.isOpen() || file.open()) {
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.flush();
        check(AssetIO::CatDV::customFieldImportMap(file.fileName()).size() >= 3);
    }
    return 0;
}
