#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/ImportOptions.h"
#include "media/core/Timecode.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "util/documents/CsvUtils.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>

// Clips, images and files as one CSV document: 24 fixed columns, then the asset custom
// fields. There is no reader. Stateless; any thread.
namespace AssetIO {

// The values of one line; "Duration" is worked out from start and end when written.
struct CsvRowData
{
    QString clipName;
    QString project;
    QString tape;
    QString scene;
    QString take;
    QDateTime captured;
    QDateTime modified;
    QStringList mediaSpaces;
    QString status;
    QString fileType;
    QString videoCodec;
    qint32 width = 0;
    qint32 height = 0;
    QString aspectRatio;
    QString frameRate;
    QString audioFileType;
    qint32 audioBitDepth = 0;
    qint32 audioSampleRate = 0;
    Media::Timecode start;
    Media::Timecode end;
    Media::Timecode in;
    Media::Timecode out;
};

QByteArray assetsToCSV(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &images,
    const QList<Qorm::FileLocationData> &files, ExportOptions options);
QByteArray clipsToCSV(const QList<ClipExport> &clips, ExportOptions options);
QByteArray imagesToCSV(const QList<Qorm::ImageEssenceData> &images, ExportOptions options);
QByteArray filesToCSV(const QList<Qorm::FileLocationData> &files, ExportOptions options);

void addCSV_headers(CsvUtils::CsvDocument &document, ExportOptions options);
void addCSV_comments(CsvUtils::CsvDocument &document);
void clipToCSV_line(CsvUtils::CsvDocument &document, const Qorm::ClipData &clip, ExportOptions options);
void clipsToCSV_line(CsvUtils::CsvDocument &document, const Qorm::ClipData &clip, ExportOptions options);
void imageToCSV_line(CsvUtils::CsvDocument &document, const Qorm::ImageEssenceData &image, ExportOptions options);
void fileToCSV_line(CsvUtils::CsvDocument &document, const Qorm::FileLocationData &file, ExportOptions options);
void assetToCSV_line(
    CsvUtils::CsvDocument &document, const CsvRowData &row, const Qorm::AssetData &asset, ExportOptions options);

// The distinct non-empty media space names of the current, gone and archive locations, sorted
// by name so that the same file is written the same way on every run.
QStringList mediaspaces(const Qorm::FileLocationData &file);
void addIfNotEmpty(QSet<QString> &set, const QString &text);

} // namespace AssetIO
