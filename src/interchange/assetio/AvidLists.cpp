#include "interchange/assetio/AvidLists.h"
#include "LibraryLogging.h"

#include "interchange/assetio/Conversions.h"
#include "util/documents/CsvUtils.h"

namespace AssetIO {

namespace {

const QChar tab = QLatin1Char('\t');

bool isDataLine(const CsvUtils::CsvLine &line)
{
    return line.comment.isNull() && !line.fields.isEmpty() && !line.heading;
}

QString field(const CsvUtils::CsvLine &line, int column)
{
    return column >= 0 && column < line.fields.size() ? line.fields.at(column) : QString();
}

} // namespace

QList<Qorm::LogEntryData> logEntriesFromAvidLogExchange(const QByteArray &bytes)
{
    // The heading section and the keyword itself say nothing about the entries.
    const int keyword = bytes.indexOf("Column");
    const CsvUtils::CsvDocument document
        = CsvUtils::parseCsvDocument(keyword < 0 ? bytes : bytes.mid(keyword + 6), tab);
    QList<Qorm::LogEntryData> result;
    bool haveHeadings = false;
    int name = -1;
    int comments = -1;
    int start = -1;
    int end = -1;
    for (const CsvUtils::CsvLine &line : document.lines) {
        if (!isDataLine(line))
            continue;
        if (line.fields.size() < 4) {
            qCWarning(lcLibrary) << "logEntriesFromAvidSubtitle: not enough values at line" << line.lineNumber;
            continue;
        }
        if (!haveHeadings) {
            haveHeadings = true;
            name = line.fields.indexOf(QStringLiteral("Name"));
            comments = line.fields.indexOf(QStringLiteral("Comments"));
            start = line.fields.indexOf(QStringLiteral("Start"));
            end = line.fields.indexOf(QStringLiteral("End"));
            if (name < 0 || start < 0 || end < 0) {
                // Without these the rows cannot become entries.
                qCWarning(lcLibrary) << "logEntriesFromAvidLogExchange: no"
                                     << (name < 0           ? "Name"
                                                : start < 0 ? "Start"
                                                            : "End")
                                     << "column at line" << line.lineNumber;
                return result;
            }
            continue;
        }
        Qorm::LogEntryData entry;
        entry.setName(field(line, name), true);
        entry.setComment(field(line, comments));
        entry.setInTime(interpretTimecode(field(line, start)));
        entry.setOutTime(interpretTimecode(field(line, end)));
        result.append(entry);
    }
    qCDebug(lcLibrary) << "logEntriesFromAvidLogExchange:" << result.size() << "entries";
    return result;
}

QByteArray markerListToAvidMarkers(const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    if (entries.isEmpty() || !options.exportMarkers)
        return QByteArray();
    CsvUtils::CsvDocument document;
    document.setSeparator(tab);
    int position = 0;
    for (const Qorm::LogEntryData &entry : entries) {
        ++position;
        const QString name = entry.name().isEmpty() ? QStringLiteral("Marker %1").arg(position) : entry.name();
        document.addLine({name, entry.inTime().toString(Media::Timecode::FormatColon), QStringLiteral("V1"),
            markerColorToAvidString(entry.color()), entry.comment(), QStringLiteral("1")});
    }
    return CsvUtils::writeCsvDocument(document, options.exportCsvBom);
}

QList<Qorm::LogEntryData> markerListFromAvidMarkers(const QByteArray &bytes)
{
    const CsvUtils::CsvDocument document = CsvUtils::parseCsvDocument(bytes, tab);
    QList<Qorm::LogEntryData> result;
    for (const CsvUtils::CsvLine &line : document.lines) {
        if (!isDataLine(line))
            continue;
        if (line.fields.size() < 5) {
            qCWarning(lcLibrary) << "markerListFromAvidMarkers: not enough values at line" << line.lineNumber;
            continue;
        }
        const Media::Timecode inTime = interpretTimecode(line.fields.at(1));
        if (inTime.isNull())
            continue;
        const QString colour = line.fields.at(3);
        result.append(Qorm::LogEntryData(inTime, Media::Timecode(), line.fields.at(0), line.fields.at(4),
            colour.isEmpty() ? QColor() : markerColorFromAvidString(colour)));
    }
    qCDebug(lcLibrary) << "markerListFromAvidMarkers:" << result.size() << "entries";
    return result;
}

} // namespace AssetIO
