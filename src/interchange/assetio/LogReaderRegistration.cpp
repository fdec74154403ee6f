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
    const LogEntryReader ownXml
        = [](const QByteArray &bytes, QString *error) { return markerListFromXML(bytes, error); };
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
    // The text formats have no document to refuse: they take the lines they can read.
    const LogEntryReader transcript
        = [](const QByteArray &bytes, QString *) { return logEntriesFromTranscript(bytes); };
    const LogEntryReader avidSubtitle
        = [](const QByteArray &bytes, QString *) { return logEntriesFromAvidSubtitle(bytes); };
    const LogEntryReader ale = [](const QByteArray &bytes, QString *) { return logEntriesFromAvidLogExchange(bytes); };
    const LogEntryReader avidMarkers
        = [](const QByteArray &bytes, QString *) { return markerListFromAvidMarkers(bytes); };
    for (const ImportExportType type : {ImportExportLogEntries, ImportExportMarkers}) {
        setLogEntryReader(type, ImportExportTranscript, transcript);
        setLogEntryReader(type, ImportExportAvidSubtitle, avidSubtitle);
        setLogEntryReader(type, ImportExportAvidLogExchange, ale);
        setLogEntryReader(type, ImportExportAvidMarkers, avidMarkers);
    }
}

} // namespace AssetIO
