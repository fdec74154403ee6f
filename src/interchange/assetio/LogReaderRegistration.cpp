#include "interchange/assetio/LogReaderRegistration.h"

#include "interchange/assetio/LogReaders.h"
#include "interchange/assetio/QormXML.h"

namespace AssetIO {

void registerLogReaders()
{
    // The own XML's marker reader takes log-entry and marker documents of both versions.
    const LogEntryReader ownXml = [](const QByteArray &bytes) { return markerListFromXML(bytes); };
    setLogEntryReader(ImportExportLogEntries, ImportExportQormXML, ownXml);
    setLogEntryReader(ImportExportMarkers, ImportExportQormXML, ownXml);
}

} // namespace AssetIO
