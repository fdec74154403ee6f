#include "interchange/assetio/HtmlExport.h"

#include "interchange/assetio/Conversions.h"
#include "interchange/assetio/QormXML.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QStringList>

namespace AssetIO {

namespace {

HtmlUtils::HtmlCell plain(const QString &text)
{
    return HtmlUtils::HtmlCell {false, text};
}

QString titleFor(const ExportOptions &options)
{
    if (options.exportName.isEmpty())
        return QStringLiteral("QORM Export of Markers");
    return QStringLiteral("QORM Export of Markers from %1").arg(options.exportName);
}

void setHeadings(HtmlUtils::HtmlDocument &document, const QStringList &headings)
{
    document.headings.clear();
    for (const QString &heading : headings)
        document.headings << plain(heading);
}

QString customText(const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

void logEntriesToHtml(
    HtmlUtils::HtmlDocument &document, const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    if (entries.isEmpty() || !options.exportMarkers)
        return;
    document.title = titleFor(options);
    QStringList headings {QStringLiteral("Thumbnail"), QStringLiteral("In"), QStringLiteral("Out"),
        QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("Rating"), QStringLiteral("Color")};
    if (options.exportAssetCustomMetadata)
        headings << options.logEntryCustomFields.values();
    setHeadings(document, headings);

    // The prefix asks the service monitor; one answer serves the whole page.
    QString prefix;
    bool havePrefix = false;
    for (const Qorm::LogEntryData &entry : entries) {
        QList<HtmlUtils::HtmlCell> row;
        if (entry.thumbnailID().isEmpty()) {
            row << plain(QString());
        } else {
            if (!havePrefix) {
                prefix = filesPrefix();
                havePrefix = true;
            }
            row << HtmlUtils::HtmlCell {true,
                prefix + ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, entry.thumbnailID())};
        }
        row << plain(timecodeText(entry.inTime())) << plain(timecodeText(entry.outTime())) << plain(entry.name())
            << plain(entry.comment()) << plain(QString::number(entry.rating()))
            << plain(entry.color().isValid() ? markerColorToUserString(entry.color()) : QString());
        if (options.exportAssetCustomMetadata) {
            for (auto it = options.logEntryCustomFields.cbegin(); it != options.logEntryCustomFields.cend(); ++it)
                row << plain(customText(entry.customData(it.key())));
        }
        document.rows << row;
    }
}

QByteArray logEntriesToHtml(const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    HtmlUtils::HtmlDocument document;
    logEntriesToHtml(document, entries, options);
    return HtmlUtils::writeHtmlDocument(document);
}

void markerListToHtml(
    HtmlUtils::HtmlDocument &document, const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options)
{
    if (markers.isEmpty() || !options.exportMarkers)
        return;
    document.title = titleFor(options);
    setHeadings(document, {QStringLiteral("Timecode"), QStringLiteral("Comment"), QStringLiteral("Color")});
    for (const Qorm::OldCaptureMarker &marker : markers) {
        document.rows << QList<HtmlUtils::HtmlCell> {plain(timecodeText(marker.time())), plain(marker.comment()),
            plain(markerColorToUserString(marker.color()))};
    }
}

QByteArray markerListToHtml(const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options)
{
    HtmlUtils::HtmlDocument document;
    markerListToHtml(document, markers, options);
    return HtmlUtils::writeHtmlDocument(document);
}

} // namespace AssetIO
