#include "interchange/assetio/LogReaderRegistration.h"

#include "interchange/assetio/AvidLists.h"
#include "interchange/assetio/LogEntryCSV.h"
#include "interchange/assetio/LogReaders.h"
#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/Transcript.h"

namespace AssetIO {

void registerLogReaders()
{
    // The own XML's marker reader takes log-entry and marker documents of both versions. The
    // import dialog's "XML" is the own XML.
    const LogEntryReader ownXml = [](const QByteArray &bytes) { return markerListFromXML(bytes); };
    for (const ImportExportType type : {ImportExportLogEntries, ImportExportMarkers}) {
        setLogEntryReader(type, ImportExportQormXML, ownXml);
        setLogEntryReader(type, ImportExportXML, ownXml);
    }
    // The CSV marker reader falls back to the log-entry reader without a "Timecode" heading.
    // CSV files may be large: they are read a line at a time.
    const LogEntryStreamReader csv
        = [](const QByteArray &bytes, const LogEntrySink &sink) { readLogEntriesFromCSV(bytes, true, sink); };
    setLogEntryStreamReader(ImportExportLogEntries, ImportExportCSV, csv);
    setLogEntryStreamReader(ImportExportMarkers, ImportExportCSV, csv);
    const LogEntryReader transcript = [](const QByteArray &bytes) { return logEntriesFromTranscript(bytes); };
    const LogEntryReader avidSubtitle = [](const QByteArray &bytes) { return logEntriesFromAvidSubtitle(bytes); };
    for (const ImportExportType type : {ImportExportLogEntries, ImportExportMarkers}) {
        setLogEntryReader(type, ImportExportTranscript, transcript);
        setLogEntryReader(type, ImportExportAvidSubtitle, avidSubtitle);
        setLogEntryReader(type, ImportExportAvidLogExchange, logEntriesFromAvidLogExchange);
        setLogEntryReader(type, ImportExportAvidMarkers, markerListFromAvidMarkers);
    }
}

} // namespace AssetIO
