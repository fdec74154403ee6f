/*
 * Both imports turn the sample held by the mapping into field mappings and replace the current
 * list with them. The name import numbers the tokens of the sample, the path import builds one
 * wildcard pattern per folder level. Both return a null text, which stands for success.
 */
#include "records/mappings/FileNameMetadataMapping.h"

#include "records/mappings/FilePathSample.h"
#include "util/files/FileUtils.h"

#include <QFileInfo>

namespace Qorm {

namespace {

// The sample as text, up to its first NUL byte.
QString sampleText(const QByteArray &data)
{
    const int end = data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}

// Field mappings that keep the allowed values of their target as they are.
void installFieldMappings(MetadataMapping &mapping, QList<MetadataFieldMapping> list)
{
    for (MetadataFieldMapping &fieldMapping : list)
        fieldMapping.setAllowedValuesRule(MetadataFieldMapping::KeepAllowedValues);
    mapping.setFieldMappingList(list);
}

} // namespace

FileNameMetadataMapping::FileNameMetadataMapping()
{
    setBaseFormat(AssetIO::ImportExportFileName);
}

QString FileNameMetadataMapping::import(const QStringList &)
{
    const QStringList tokens = FileUtils::tokeniseFilePath(sampleText(importData()), QString());
    // Built one by one: the matches are numbers, whose text order is not the token order.
    QList<MetadataFieldMapping> list;
    for (int i = 0; i < tokens.size(); ++i) {
        QMap<QString, QVariant> one;
        // Positions count from 1, so the first token is matched by "1" and also shown at index 1.
        one.insert(QString::number(i + 1), tokens.at(i));
        MetadataFieldMapping fieldMapping = createMetadataFieldMappings(one).first();
        fieldMapping.setDisplayIndex(i + 1);
        list.append(fieldMapping);
    }
    installFieldMappings(*this, list);
    return QString();
}

FilePathMetadataMapping::FilePathMetadataMapping()
{
    setBaseFormat(AssetIO::ImportExportFilePath);
}

QString FilePathMetadataMapping::import(const QStringList &)
{
    const QString path = FilePathSample::stripMountPoint(sampleText(importData()));
    // Skipping empty parts means a leading or doubled slash adds no level.
    const QStringList levels = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QFileInfo info(path);
    const QString suffix = levels.isEmpty() ? QString() : QFileInfo(levels.last()).suffix();
    QMap<QString, QVariant> values;
    for (int i = 0; i < levels.size(); ++i) {
        QStringList pattern;
        for (int j = 0; j < levels.size(); ++j)
            pattern << (i == j ? QStringLiteral("?") : QStringLiteral("*"));
        QString match = pattern.join(QLatin1Char('/'));
        if (!suffix.isEmpty())
            match += QLatin1Char('.') + suffix;
        // The last level loses its suffix because the pattern already carries it: clip.v2.mov
        // gives the value clip.v2 and the pattern ending .mov.
        values.insert(match, i + 1 < levels.size() ? levels.at(i) : info.completeBaseName());
    }
    installFieldMappings(*this, createMetadataFieldMappings(values));
    return QString();
}

} // namespace Qorm
