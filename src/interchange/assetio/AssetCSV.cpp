#include "interchange/assetio/AssetCSV.h"

#include "media/encodings/VideoEncoding.h"

#include <algorithm>

namespace AssetIO {

namespace {

// All fields and the display texts.
const int displayTextsFlag = 8;

QString dateText(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(Qt::ISODate) : QString();
}

QString timecodeText(const Media::Timecode &time, const ExportOptions &options)
{
    if (!time.isValid())
        return QString();
    return time.toString(options.exportCsvFramerates ? Media::Timecode::FormatWithRate : Media::Timecode::FormatColon);
}

QString customText(const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QByteArray documentOf(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &images,
    const QList<Qorm::FileLocationData> &files, const ExportOptions &options)
{
    CsvUtils::CsvDocument document;
    addCSV_headers(document, options);
    for (const ClipExport &clip : clips)
        clipToCSV_line(document, clip.clip, options);
    for (const Qorm::ImageEssenceData &image : images)
        imageToCSV_line(document, image, options);
    for (const Qorm::FileLocationData &file : files)
        fileToCSV_line(document, file, options);
    return CsvUtils::writeCsvDocument(document, options.exportCsvBom);
}

// Sizes, depths and rates that are not known (no such essence) are left empty, not written as 0.
QString sizeText(qint32 value)
{
    return value > 0 ? QString::number(value) : QString();
}

} // namespace

void addIfNotEmpty(QSet<QString> &set, const QString &text)
{
    if (!text.isEmpty())
        set.insert(text);
}

QStringList mediaspaces(const Qorm::FileLocationData &file)
{
    QSet<QString> names;
    for (const QList<Qorm::LocationData> &locations :
        {file.mediaSpaceLocations(), file.goneMediaSpaceLocations(), file.archiveMediaSpaceLocations()}) {
        for (const Qorm::LocationData &location : locations)
            addIfNotEmpty(names, location.mediaSpaceName());
    }
    // A set lists its names in hash order, which differs from run to run.
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void addCSV_comments(CsvUtils::CsvDocument &document)
{
    document.addComment(QString());
    document.addComment(QStringLiteral("QORM Export of Assets"));
    document.addComment(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    document.addComment(QString());
}

void addCSV_headers(CsvUtils::CsvDocument &document, ExportOptions options)
{
    if (options.exportCsvComments)
        addCSV_comments(document);
    QStringList headings {QStringLiteral("Clipname"), QStringLiteral("Project"), QStringLiteral("Tape"),
        QStringLiteral("Scene"), QStringLiteral("Take"), QStringLiteral("Captured"), QStringLiteral("Modified"),
        QStringLiteral("Media Space"), QStringLiteral("Status"), QStringLiteral("File Type"),
        QStringLiteral("Video Codec"), QStringLiteral("Width"), QStringLiteral("Height"),
        QStringLiteral("Aspect Ratio"), QStringLiteral("Frame Rate"), QStringLiteral("Audio File Type"),
        QStringLiteral("Audio Bit Depth"), QStringLiteral("Audio Sample Rate"), QStringLiteral("Start"),
        QStringLiteral("End"), QStringLiteral("Duration"), QStringLiteral("In"), QStringLiteral("Out"),
        QStringLiteral("Comment")};
    if (options.exportAssetCustomMetadata)
        headings << options.assetCustomFields.values();
    document.addLine(headings);
}

void assetToCSV_line(
    CsvUtils::CsvDocument &document, const CsvRowData &row, const Qorm::AssetData &asset, ExportOptions options)
{
    QStringList fields {row.clipName, row.project, row.tape, row.scene, row.take, dateText(row.captured),
        dateText(row.modified), row.mediaSpaces.join(QLatin1Char(',')), row.status, row.fileType, row.videoCodec,
        sizeText(row.width), sizeText(row.height), row.aspectRatio, row.frameRate, row.audioFileType,
        sizeText(row.audioBitDepth), sizeText(row.audioSampleRate), timecodeText(row.start, options),
        timecodeText(row.end, options)};
    fields << (row.start.isValid() && row.end.isValid()
            ? timecodeText(Media::Timecode::inclusiveDuration(row.start, row.end), options)
            : QString());
    fields << timecodeText(row.in, options) << timecodeText(row.out, options) << asset.comments();
    if (options.exportAssetCustomMetadata) {
        for (auto it = options.assetCustomFields.cbegin(); it != options.assetCustomFields.cend(); ++it)
            fields << customText(asset.customData(it.key()));
    }
    document.addLine(fields);
}

void clipToCSV_line(CsvUtils::CsvDocument &document, const Qorm::ClipData &clip, ExportOptions options)
{
    CsvRowData row;
    const Qorm::ClipMetaData &metaData = clip.metaData();
    row.clipName = metaData.clipName();
    row.project = clip.capture().project();
    row.tape = clip.capture().tape();
    row.scene = metaData.scene();
    row.take = metaData.take();
    row.captured = metaData.captured();
    if (!clip.videoEssence().isEmpty())
        row.modified = clip.videoEssence().constFirst().fileData().modified();
    else if (!clip.audioEssence().isEmpty())
        row.modified = clip.audioEssence().constFirst().fileData().modified();
    const Qorm::FileLocationData &primary = clip.primaryFileLocationData();
    row.mediaSpaces = mediaspaces(primary);
    row.status = Qorm::ClipData::statusToString(clip.status());
    row.fileType = primary.fileData().type().standardSuffix();
    if (!clip.videoEssence().isEmpty()) {
        const Qorm::VideoEssenceData &video = clip.videoEssence().constFirst();
        row.videoCodec = video.codecName();
        row.width = video.frameSize().width();
        row.height = video.frameSize().height();
        const Media::AspectRatio ratio = video.displayAspectRatioOrFrameShape();
        row.aspectRatio = ratio.isValid() ? ratio.toDisplayString() : QString();
        row.frameRate = video.frameRate().toRationalString();
    }
    if (!clip.audioEssence().isEmpty()) {
        const Qorm::AudioEssenceData &audio = clip.audioEssence().constFirst();
        row.audioFileType = audio.compression().toLower();
        row.audioBitDepth = audio.bitDepth();
        row.audioSampleRate = audio.sampleRate();
    }
    row.start = clip.timecodeStart();
    row.end = clip.timecodeEnd();
    row.in = metaData.timecodeIn();
    row.out = metaData.timecodeOut();
    assetToCSV_line(document, row, clip.assetData(), options);
}

void clipsToCSV_line(CsvUtils::CsvDocument &document, const Qorm::ClipData &clip, ExportOptions options)
{
    clipToCSV_line(document, clip, options);
}

void imageToCSV_line(CsvUtils::CsvDocument &document, const Qorm::ImageEssenceData &image, ExportOptions options)
{
    const QVariantMap map = image.toJSON(displayTextsFlag).toMap();
    const Qorm::FileLocationData &location = image.fileLocationData();
    CsvRowData row;
    row.clipName = map.value(QStringLiteral("display_name")).toString();
    row.captured = location.fileData().created();
    row.modified = location.fileData().modified();
    row.mediaSpaces = mediaspaces(location);
    row.status = map.value(QStringLiteral("status_text")).toString();
    row.fileType = location.fileData().type().standardSuffix();
    row.width = image.frameSize().width();
    row.height = image.frameSize().height();
    assetToCSV_line(document, row, image.assetData(), options);
}

void fileToCSV_line(CsvUtils::CsvDocument &document, const Qorm::FileLocationData &file, ExportOptions options)
{
    const QVariantMap map = file.toJSON(displayTextsFlag).toMap();
    CsvRowData row;
    row.clipName = map.value(QStringLiteral("display_name")).toString();
    row.captured = file.fileData().created();
    row.modified = file.fileData().modified();
    row.mediaSpaces = mediaspaces(file);
    row.status = map.value(QStringLiteral("status_text")).toString();
    row.fileType = file.fileData().type().standardSuffix();
    assetToCSV_line(document, row, file.fileData().assetData(), options);
}

QByteArray assetsToCSV(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &images,
    const QList<Qorm::FileLocationData> &files, ExportOptions options)
{
    return documentOf(clips, images, files, options);
}

QByteArray clipsToCSV(const QList<ClipExport> &clips, ExportOptions options)
{
    return documentOf(clips, {}, {}, options);
}

QByteArray imagesToCSV(const QList<Qorm::ImageEssenceData> &images, ExportOptions options)
{
    return documentOf({}, images, {}, options);
}

QByteArray filesToCSV(const QList<Qorm::FileLocationData> &files, ExportOptions options)
{
    return documentOf({}, {}, files, options);
}

} // namespace AssetIO
