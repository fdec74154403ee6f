// Feeds fuzzed bytes to the CatDV XML reader, writes what it read and reads that again, with
// CatDV sidecars as seeds; the import map's scan reads the same bytes from a file. The streaming
// reader must give what the reader over the tree gives.
#include "FuzzSupport.h"

#include "interchange/assetio/CatDVXML.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>

#include <QTemporaryFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const QList<AssetIO::ClipExport> clips = AssetIO::CatDV::clipDataFromXML(bytes);
    QDomDocument document;
    const bool parsed = XmlUtils::loadDomDocument(document, bytes);
    // The writer puts down every value the readers take.
    check(AssetIO::CatDV::clipDataToXML(clips)
        == AssetIO::CatDV::clipDataToXML(
            parsed ? AssetIO::CatDV::clipDataFromXML(document) : QList<AssetIO::ClipExport>()));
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
