// Feeds fuzzed bytes to the CatDV XML reader, writes what it read and reads that again, with
// CatDV sidecars as seeds; the import map's scan reads the same bytes from a file. The streaming
// reader must give what the reader over the tree gives.
#include "FuzzSupport.h"
#include "SpelledOutXml.h"

#include "interchange/assetio/CatDVXML.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>

#include <QTemporaryFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    QString clipError;
    const QList<AssetIO::ClipExport> clips = AssetIO::CatDV::clipDataFromXML(bytes, &clipError);
    QDomDocument document;
    const bool parsed = XmlUtils::loadDomDocument(document, bytes);
    // The writer puts down every value the readers take.
    check(AssetIO::CatDV::clipDataToXML(clips)
        == AssetIO::CatDV::clipDataToXML(
            parsed ? AssetIO::CatDV::clipDataFromXML(document) : QList<AssetIO::ClipExport>()));
    // The events and the user texts of each clip are its own: each line and text is read once.
    const QString text = spelledOutXml(bytes);
    if (!text.isNull()) {
        int events = 0;
        int characters = 0;
        for (const AssetIO::ClipExport &clip : clips) {
            events += clip.markers.size() + clip.logEntries.size();
            const QMap<QString, QVariant> custom = clip.clip.assetData().customData();
            for (auto it = custom.cbegin(); it != custom.cend(); ++it) {
                if (it.key() != QLatin1String("CLIPINDEX"))
                    characters += it.value().toString().size();
            }
        }
        check(events <= text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r')) + text.count(QLatin1String("&#"))
                + text.count(QLatin1String("EVENTS")));
        check(characters <= text.size());
    }
    // What was read writes out as a document that reads back to as many clips.
    const QList<AssetIO::ClipExport> again = AssetIO::CatDV::clipDataFromXML(AssetIO::CatDV::clipDataToXML(clips));
    check(again.size() == clips.size());
    static QTemporaryFile file;
    if (file.isOpen() || file.open()) {
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.flush();
        QString mapError;
        const AssetIO::ImportMap map = AssetIO::CatDV::customFieldImportMap(file.fileName(), &mapError);
        check(map.size() >= 3);
        check(text.isNull() || map.size() <= 3 + text.count(QLatin1String("USER")));
        // The map reads as deep as the clip reader and stops where it refuses the file.
        if (clipError.startsWith(XmlUtils::nestingError()))
            check(!mapError.isEmpty());
        if (mapError.startsWith(XmlUtils::nestingError()))
            check(mapError == clipError);
    }
    return 0;
}
