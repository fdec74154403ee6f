#include "interchange/assetio/LogEntryCSV.h"
#include "LibraryLogging.h"

#include "interchange/assetio/Conversions.h"

#include <QDateTime>

namespace AssetIO {

namespace {

QString csvTimecode(const Media::Timecode &time, const ExportOptions &options)
{
    return time.toString(options.exportCsvFramerates ? Media::Timecode::FormatWithRate : Media::Timecode::FormatColon);
}

QStringList customHeadings(const ExportOptions &options)
{
    return options.exportAssetCustomMetadata ? options.logEntryCustomFields.values() : QStringList();
}

QString customText(const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

int boundedRating(const QString &text)
{
    bool isNumber = false;
    const int rating = text.toInt(&isNumber, 10);
    return isNumber ? qBound(1, rating, 5) : 3;
}

QByteArray written(const CsvUtils::CsvDocument &document, const ExportOptions &options)
{
    return CsvUtils::writeCsvDocument(document, options.exportCsvBom);
}

} // namespace

void logEntriesToCSV_comments(CsvUtils::CsvDocument &document, ExportOptions options)
{
    document.addComment(QString());
    document.addComment(options.exportName.isEmpty()
            ? QStringLiteral("QORM Export of Markers")
            : QStringLiteral("QORM Export of Markers from %1").arg(options.exportName));
    document.addComment(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    document.addComment(QString());
}

void logEntriesToCSV_headers(CsvUtils::CsvDocument &document, ExportOptions options)
{
    document.addLine(QStringList {QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("Name"),
                         QStringLiteral("Comment"), QStringLiteral("Rating"), QStringLiteral("Color")}
        + customHeadings(options));
}

void logEntriesToCSV_clip_headers(CsvUtils::CsvDocument &document, ExportOptions options)
{
    document.addLine(
        QStringList {QStringLiteral("Clipname"), QStringLiteral("Tape"), QStringLiteral("In"), QStringLiteral("Out"),
            QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("Rating"), QStringLiteral("Color")}
        + customHeadings(options));
}

void logEntriesToCSV_line(
    CsvUtils::CsvDocument &document, const Qorm::ClipData *clip, const Qorm::LogEntryData &entry, ExportOptions options)
{
    QStringList fields;
    if (clip)
        fields << clip->metaData().clipName() << clip->capture().tape();
    fields << csvTimecode(entry.inTime(), options) << csvTimecode(entry.outTime(), options) << entry.name()
           << entry.comment() << QString::number(entry.rating())
           << (entry.color().isValid() ? markerColorToUserString(entry.color()) : QString());
    if (options.exportAssetCustomMetadata) {
        for (auto it = options.logEntryCustomFields.cbegin(); it != options.logEntryCustomFields.cend(); ++it)
            fields << customText(entry.customData(it.key()));
    }
    document.addLine(fields);
}

void logEntriesToCSV(CsvUtils::CsvDocument &document, const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    if (entries.isEmpty() || !options.exportMarkers)
        return;
    if (options.exportCsvComments)
        logEntriesToCSV_comments(document, options);
    logEntriesToCSV_headers(document, options);
    for (const Qorm::LogEntryData &entry : entries)
        logEntriesToCSV_line(document, nullptr, entry, options);
}

void markerListToCSV(
    CsvUtils::CsvDocument &document, const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options)
{
    if (markers.isEmpty() || !options.exportMarkers)
        return;
    logEntriesToCSV_comments(document, options);
    document.addLine(QStringList {QStringLiteral("Timecode"), QStringLiteral("Comment"), QStringLiteral("Color")});
    for (const Qorm::OldCaptureMarker &marker : markers) {
        document.addLine(QStringList {marker.time().toString(Media::Timecode::FormatWithRate), marker.comment(),
            markerColorToUserString(marker.color())});
    }
}

QByteArray logEntriesToCSV(const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    CsvUtils::CsvDocument document;
    logEntriesToCSV(document, entries, options);
    return written(document, options);
}

QByteArray markerListToCSV(const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    return logEntriesToCSV(entries, options);
}

QByteArray assetsToCSV(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &,
    const QList<Qorm::FileLocationData> &, const QList<Qorm::LogEntryData> &, ExportOptions options)
{
    CsvUtils::CsvDocument document;
    if (options.exportCsvComments)
        logEntriesToCSV_comments(document, options);
    logEntriesToCSV_clip_headers(document, options);
    for (const ClipExport &clipExport : clips) {
        for (const Qorm::LogEntryData &entry : clipExport.logEntries)
            logEntriesToCSV_line(document, &clipExport.clip, entry, options);
    }
    return written(document, options);
}

QList<Qorm::LogEntryData> logEntriesFromCSV(CsvUtils::CsvDocument document)
{
    QString inHeading = QStringLiteral("In");
    QString outHeading = QStringLiteral("Out");
    const bool hasColor = document.hasHeading(QStringLiteral("Color"));
    QStringList expected {
        inHeading, outHeading, QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("Rating")};
    if (hasColor)
        expected << QStringLiteral("Color");
    if (!document.setExpectedHeadings(expected)) {
        if (document.setExpectedHeadings({QStringLiteral("Start"), QStringLiteral("End")})) {
            inHeading = QStringLiteral("Start");
            outHeading = QStringLiteral("End");
            qCDebug(lcLibrary) << "- looks like forscene csv";
        } else if (document.setExpectedHeadings({QStringLiteral("TCDIN"), QStringLiteral("TCDOUT")})) {
            inHeading = QStringLiteral("TCDIN");
            outHeading = QStringLiteral("TCDOUT");
            qCDebug(lcLibrary) << "- looks like filemaker csv";
        } else {
            document.setExpectedHeadings(expected);
        }
    }
    const QStringList extra = document.extraHeadings();

    QList<Qorm::LogEntryData> entries;
    for (const CsvUtils::CsvLine &line : qAsConst(document.lines)) {
        if (line.heading || !line.comment.isNull())
            continue;
        const QString inText = document.lineValue(inHeading, line);
        const QString outText = document.lineValue(outHeading, line);
        const QString ratingText = document.lineValue(QStringLiteral("Rating"), line);
        const QString name = document.lineValue(QStringLiteral("Name"), line);
        QString comment = document.lineValue(QStringLiteral("Comment"), line);
        const QString colorText = hasColor ? document.lineValue(QStringLiteral("Color"), line) : QString();
        QStringList custom = extra;
        if (comment.isEmpty() && custom.contains(QLatin1String("Comments"))) {
            comment = document.lineValue(QStringLiteral("Comments"), line);
            custom.removeAll(QStringLiteral("Comments"));
        }
        const Media::Timecode inTime = interpretTimecode(inText);
        const Media::Timecode outTime = interpretTimecode(outText);
        if (inTime.isNull() && outTime.isNull())
            continue;
        Qorm::LogEntryData entry(QImage(), name, inTime, outTime, comment, boundedRating(ratingText));
        for (const QString &heading : qAsConst(custom))
            entry.setCustomData(heading, document.lineValue(heading, line));
        if (!colorText.isEmpty()) {
            const QColor color = markerColorFromUserString(colorText);
            if (color.isValid())
                entry.setColor(color);
        }
        entries << entry;
    }
    return entries;
}

QList<Qorm::LogEntryData> logEntriesFromCSV(const QByteArray &bytes)
{
    return logEntriesFromCSV(CsvUtils::parseCsvDocument(bytes));
}

QList<Qorm::LogEntryData> markerListFromCSV(CsvUtils::CsvDocument document)
{
    if (!document.hasHeading(QStringLiteral("Timecode")))
        return logEntriesFromCSV(document);
    document.setExpectedHeadings({QStringLiteral("Timecode"), QStringLiteral("Color"), QStringLiteral("Comment")});
    QList<Qorm::LogEntryData> entries;
    for (const CsvUtils::CsvLine &line : qAsConst(document.lines)) {
        if (line.heading || !line.comment.isNull())
            continue;
        const Media::Timecode time = interpretTimecode(document.lineValue(QStringLiteral("timecode"), line));
        if (time.isNull())
            continue;
        const QString colorText = document.lineValue(QStringLiteral("color"), line);
        const QColor color = colorText.isEmpty() ? QColor() : markerColorFromUserString(colorText);
        entries << Qorm::LogEntryData(time, document.lineValue(QStringLiteral("comment"), line), color);
    }
    return entries;
}

QList<Qorm::LogEntryData> markerListFromCSV(const QByteArray &bytes)
{
    return markerListFromCSV(CsvUtils::parseCsvDocument(bytes));
}

} // namespace AssetIO
