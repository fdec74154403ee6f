// Feeds fuzzed bytes to the transcript and Avid subtitle readers (the logging import's
// transcript and subtitle formats), with SubRip cues, UTF-16 marks and exported files as seeds.
#include "FuzzSupport.h"

#include "interchange/assetio/Transcript.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const QList<Qorm::LogEntryData> transcript = AssetIO::logEntriesFromTranscript(bytes);
    check(transcript.size() <= AssetIO::Transcript::parseTranscript(bytes).size());
    const QList<Qorm::LogEntryData> subtitles = AssetIO::logEntriesFromAvidSubtitle(bytes);
    for (const Qorm::LogEntryData &entry : subtitles) {
        check(entry.name().isEmpty());
        check(!entry.comment().contains(QStringLiteral("<end subtitles>")));
    }
    // The writers take whatever the readers give.
    const QByteArray avid = AssetIO::logEntriesToAvidSubtitle(subtitles, AssetIO::ExportOptions());
    check(avid.startsWith("<begin subtitles>\n\n") && avid.endsWith("<end subtitles>"));
    check(AssetIO::logEntriesToTranscript(transcript, AssetIO::ExportOptions()).startsWith("QORM Export of Markers\n"));
    return 0;
}
