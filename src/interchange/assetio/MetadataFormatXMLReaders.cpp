#include "interchange/assetio/MetadataFormatXMLReaders.h"
#include "LibraryLogging.h"

#include "interchange/assetio/MappingValues.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/SidecarReaders.h"
#include "util/documents/XmlUtils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace AssetIO {

namespace {

QList<AssetMetaData> recordsOf(const QList<ClipExport> &clips)
{
    QList<AssetMetaData> records;
    for (const ClipExport &clip : clips)
        records.append(AssetMetaData(clip));
    return records;
}

QList<AssetMetaData> recordsOf(const QList<Qorm::AssetData> &assets)
{
    QList<AssetMetaData> records;
    for (const Qorm::AssetData &asset : assets) {
        AssetMetaData record;
        record.asset = asset;
        records.append(record);
    }
    return records;
}

QList<ClipExport> clipsByImporter(ImportExportFormat format, const QByteArray &bytes)
{
    const SidecarClipReader reader = sidecarClipReader(format);
    if (!reader) {
        qCDebug(lcLibrary) << "no sidecar importer for" << stringFromImportExportFormat(format);
        return {};
    }
    return reader(bytes, {});
}

// The text of an XQuery string literal in double quotes that holds the text.
QString stringLiteralContent(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return text;
}

} // namespace

AssetMetaData MetadataQormXMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    const QByteArray bytes = device->readAll();
    AssetMetaData found;
    QList<AssetMetaData> records = recordsOf(clipDataFromXML(bytes));
    if (records.size() > 1)
        qCDebug(lcLibrary) << "MetadataQormXMLReader: more than 1 clip in the XML";
    if (records.isEmpty()) {
        records = recordsOf(imageFromXML(bytes));
        if (records.size() > 1)
            qCDebug(lcLibrary) << "MetadataQormXMLReader: more than 1 image in the XML";
    }
    if (records.isEmpty()) {
        records = recordsOf(fileFromXML(bytes));
        if (records.size() > 1)
            qCDebug(lcLibrary) << "MetadataQormXMLReader: more than 1 file in the XML";
    }
    if (!records.isEmpty())
        found = records.constFirst();
    copyFieldsNotInMapping(assetMetaData, found, mapping);
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataFCP7XMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    const QList<AssetMetaData> records = recordsOf(clipsByImporter(ImportExportFCPXML, device->readAll()));
    if (records.size() > 1)
        qCDebug(lcLibrary) << "MetadataFCP7XMLReader: more than 1 clip in the XML";
    copyFieldsNotInMapping(assetMetaData, records.isEmpty() ? AssetMetaData() : records.constFirst(), mapping);
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataEVSXMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    const QList<AssetMetaData> records = recordsOf(clipsByImporter(ImportExportEVSXML, device->readAll()));
    copyFieldsNotInMapping(assetMetaData, records.isEmpty() ? AssetMetaData() : records.constFirst(), mapping);
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataSportsCodeXMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    const QByteArray bytes = device->readAll();
    const SidecarLogEntryReader reader = sidecarLogEntryReader(ImportExportSportsCodeXML);
    if (!reader)
        qCDebug(lcLibrary) << "no sidecar importer for SportsCode XML";
    assetMetaData.logEntries = reader ? reader(bytes, Media::FrameRate(100, 1, false)) : QList<Qorm::LogEntryData>();
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataCatDVXMLReader::scan(QIODevice *device, bool strict)
{
    qCDebug(lcLibrary) << "MetadataCatDVXMLReader::scan";
    if (!device)
        return AssetMetaData();
    const QList<AssetMetaData> clips = clipList(device);
    AssetMetaData match = findMatch(clips, assetMetaData);
    if (match.isNull() && clips.size() >= 2) {
        qCWarning(lcLibrary) << "Clip:" << assetMetaData.displayName() << "not found in" << mapping.fileNameMatchRule()
                             << "Skipping metadata extraction for this clip.";
        return AssetMetaData();
    }
    Qorm::MetadataMapping narrowed = mapping;
    QMap<QString, QVariant> custom = match.clip.assetData().customData();
    const QString index = custom.value(QStringLiteral("CLIPINDEX")).toString();
    if (!index.isEmpty()) {
        applyClipIndex(index, narrowed);
        custom.remove(QStringLiteral("CLIPINDEX"));
        match.clip.assetData().setCustomData(custom);
    }
    copyFieldsNotInMapping(assetMetaData, match, narrowed);
    QSharedPointer<const ClipDocuments> parts;
    if (!index.isEmpty())
        parts = clipDocuments(device);
    if (!parts || !parts->usable)
        return scanFieldMappings(device, strict, assetMetaData, narrowed);
    // The clip's queries run over its small document, parsed once for this asset; over it the
    // clip step needs no INDEX, so every asset runs the same texts, compiled once.
    QString focusedKey;
    QSharedPointer<QXmlQuery> clipQuery;
    PartFocus part;
    part.queryFor = [&](const QString &expression) -> QSharedPointer<QXmlQuery> {
        const QString key = clipLocalKey(expression, index);
        if (key.isEmpty())
            return {};
        if (key != focusedKey) {
            const auto found = parts->documents.constFind(key);
            if (found == parts->documents.constEnd())
                return {};
            QSharedPointer<QXmlQuery> query = focusedQuery(namePool(), found.value());
            if (!query)
                return {};
            clipQuery = query;
            focusedKey = key;
        }
        return clipQuery;
    };
    part.expressionFor = [&index](const QString &expression) { return clipLocalExpression(expression, index); };
    return scanFieldMappings(device, strict, assetMetaData, narrowed, &part);
}

QSharedPointer<const MetadataCatDVXMLReader::ClipDocuments> MetadataCatDVXMLReader::clipDocuments(QIODevice *device)
{
    if (!device)
        return {};
    device->seek(0);
    const QByteArray bytes = device->readAll();
    device->seek(0);
    return cutClipDocuments(bytes);
}

QSharedPointer<const MetadataCatDVXMLReader::ClipDocuments> MetadataCatDVXMLReader::cutClipDocuments(
    const QByteArray &bytes)
{
    const QSharedPointer<ClipDocuments> cut(new ClipDocuments);
    const QSharedPointer<const ClipDocuments> unusable(new ClipDocuments);
    QHash<QString, QByteArray> clipsByKey;
    QHash<QString, QStringList> ancestorsByKey;
    QStringList keys; // first-met order, for a stable result
    QXmlStreamReader reader(bytes);
    XmlUtils::applyEntityBounds(reader, bytes);
    QStringList ancestors;
    const auto plain = [&reader]() {
        if (!reader.namespaceDeclarations().isEmpty() || !reader.namespaceUri().isEmpty())
            return false;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            if (!attribute.namespaceUri().isEmpty())
                return false;
        }
        return true;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return unusable;
        if (token == QXmlStreamReader::EndElement) {
            ancestors.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!plain())
            return unusable;
        if (reader.name() != QLatin1String("CLIP") || !reader.attributes().hasAttribute(QStringLiteral("INDEX"))) {
            ancestors.append(reader.qualifiedName().toString());
            continue;
        }
        // The clip's whole subtree, nested clips and all, as the file has it.
        const QString key = clipDocumentKey(ancestors, reader.attributes().value(QStringLiteral("INDEX")).toString());
        QByteArray copy;
        QXmlStreamWriter writer(&copy);
        int depth = 0;
        while (true) {
            const QXmlStreamReader::TokenType inner = reader.tokenType();
            if (inner == QXmlStreamReader::EntityReference || inner == QXmlStreamReader::DTD)
                return unusable;
            if (inner == QXmlStreamReader::StartElement) {
                if (!plain())
                    return unusable;
                ++depth;
            } else if (inner == QXmlStreamReader::EndElement) {
                --depth;
            }
            writer.writeCurrentToken(reader);
            if (depth == 0 || reader.atEnd())
                break;
            reader.readNext();
        }
        if (reader.hasError())
            return unusable;
        if (!clipsByKey.contains(key)) {
            keys.append(key);
            ancestorsByKey.insert(key, ancestors);
        }
        clipsByKey[key] += copy;
    }
    if (reader.hasError())
        return unusable;
    for (const QString &key : qAsConst(keys)) {
        const QStringList chain = ancestorsByKey.value(key);
        QByteArray document;
        for (const QString &name : chain)
            document += '<' + name.toUtf8() + '>';
        document += clipsByKey.value(key);
        for (auto it = chain.crbegin(); it != chain.crend(); ++it)
            document += "</" + it->toUtf8() + '>';
        cut->documents.insert(key, document);
    }
    cut->usable = true;
    return cut;
}

QString MetadataCatDVXMLReader::clipDocumentKey(const QStringList &ancestors, const QString &index)
{
    return ancestors.join(QLatin1Char('/')) + QLatin1Char('\n') + index;
}

QString MetadataCatDVXMLReader::clipLocalExpression(const QString &expression, const QString &index)
{
    const QString step = QStringLiteral("/CLIP[@INDEX=\"%1\"]/").arg(stringLiteralContent(index));
    const int at = expression.indexOf(step);
    if (at < 0)
        return expression;
    return expression.left(at) + QStringLiteral("/CLIP/") + expression.mid(at + step.size());
}

QString MetadataCatDVXMLReader::clipLocalKey(const QString &expression, const QString &index)
{
    const QString step = QStringLiteral("/CLIP[@INDEX=\"%1\"]/").arg(stringLiteralContent(index));
    const int at = expression.indexOf(step);
    if (at < 0)
        return QString();
    // The path to the clip: plain element names from the root, nothing else.
    static const QRegularExpression plainPath(QStringLiteral("^(/[A-Za-z_][A-Za-z0-9_.-]*)*$"));
    const QString head = expression.left(at);
    if (!plainPath.match(head).hasMatch())
        return QString();
    // What follows stays inside the clip: child, descendant and attribute steps with predicates
    // free of paths; no parent or other axes, functions, variables, unions or operators that
    // would read from the document's root.
    QString rest = expression.mid(at + step.size());
    if (rest.isEmpty())
        return QString();
    QString bare;
    for (int i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = rest.indexOf(c, i + 1);
            if (end < 0)
                return QString();
            bare += QStringLiteral("''");
            i = end;
            continue;
        }
        bare += c;
    }
    bare.replace(QStringLiteral("text()"), QStringLiteral("T"));
    bare.replace(QStringLiteral("node()"), QStringLiteral("T"));
    static const QRegularExpression outside(QStringLiteral("[()$|,{};#&]|\\.\\.|::"));
    if (bare.contains(outside))
        return QString();
    int depth = 0;
    for (int i = 0; i < bare.size(); ++i) {
        const QChar c = bare.at(i);
        if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']'))
            --depth;
        else if (depth == 0 && (c.isSpace() || QStringLiteral("=<>!+").contains(c)))
            return QString();
        else if (c == QLatin1Char('/')) {
            if (depth != 0)
                return QString();
            const QChar before = i == 0 ? QLatin1Char('/') : bare.at(i - 1);
            if (!(before.isLetterOrNumber() || before == QLatin1Char('_') || before == QLatin1Char(']')
                    || before == QLatin1Char('*') || before == QLatin1Char('/')))
                return QString();
        }
        if (depth < 0)
            return QString();
    }
    if (depth != 0)
        return QString();
    return clipDocumentKey(head.split(QLatin1Char('/'), Qt::SkipEmptyParts), index);
}

QList<AssetMetaData> MetadataCatDVXMLReader::clipList(QIODevice *device)
{
    if (!device)
        return {};
    return recordsOf(clipsByImporter(ImportExportCatDVXML, device->readAll()));
}

AssetMetaData MetadataCatDVXMLReader::findMatch(const QList<AssetMetaData> &clips, const AssetMetaData &asset)
{
    const QString baseName = QFileInfo(asset.primaryFilePath()).completeBaseName();
    const QString clipName = asset.clip.metaData().clipName();
    if (baseName.isEmpty() && clipName.isEmpty())
        qCWarning(lcLibrary) << "no filename or clipname to match on" << asset.primaryFilePath();
    // One import matches every asset against the same clip list: the clips are indexed by name
    // once (the first clip of each name), and each asset is two look-ups rather than a walk.
    const bool sameList = !clips.isEmpty() && m_indexedClips.size() == clips.size()
        && &m_indexedClips.constFirst() == &clips.constFirst();
    if (!sameList) {
        m_indexedClips = clips;
        m_clipsByName.clear();
        for (int i = 0; i < clips.size(); ++i) {
            const QString name = clips.at(i).clip.metaData().clipName();
            if (name.isEmpty())
                qCWarning(lcLibrary) << "no clip name for asset" << clips.at(i).displayName();
            if (!m_clipsByName.contains(name))
                m_clipsByName.insert(name, i);
        }
    }
    // The first clip that passes either test wins; at that clip the file name is tested first.
    const int byFileName = m_clipsByName.value(baseName, -1);
    const int byClipName = m_clipsByName.value(clipName, -1);
    if (byFileName >= 0 && (byClipName < 0 || byFileName <= byClipName)) {
        qCDebug(lcLibrary) << "matched (filename) " << clips.at(byFileName).clip.metaData().clipName() << baseName;
        return clips.at(byFileName);
    }
    if (byClipName >= 0) {
        qCDebug(lcLibrary) << "matched (clipname) " << clips.at(byClipName).clip.metaData().clipName() << clipName;
        return clips.at(byClipName);
    }
    qCDebug(lcLibrary) << "MetadataCatDVXMLReader::findMatch unable to find match for" << assetMetaData.displayName();
    return AssetMetaData();
}

void MetadataCatDVXMLReader::applyClipIndex(const QString &index, Qorm::MetadataMapping &mapping)
{
    QList<Qorm::MetadataFieldMapping> fieldMappings = mapping.fieldMappingList();
    const QString narrowedClip = QStringLiteral("/CLIP[@INDEX=\"%1\"]/").arg(stringLiteralContent(index));
    for (Qorm::MetadataFieldMapping &fieldMapping : fieldMappings) {
        QString match = fieldMapping.match();
        match.replace(QStringLiteral("/CLIP/"), narrowedClip);
        fieldMapping.setMatch(match);
    }
    mapping.setFieldMappingList(fieldMappings);
}

QList<AssetMetaData> CachedMetadataCatDVXMLReader::clipList(QIODevice *device)
{
    if (device != cachedClipListDevice) {
        cachedClipList = MetadataCatDVXMLReader::clipList(device);
        cachedClipListDevice = device;
    }
    return cachedClipList;
}

QSharedPointer<const MetadataCatDVXMLReader::ClipDocuments> CachedMetadataCatDVXMLReader::clipDocuments(
    QIODevice *device)
{
    if (device != cachedClipDocumentsDevice) {
        cachedClipDocuments = MetadataCatDVXMLReader::clipDocuments(device);
        cachedClipDocumentsDevice = device;
    }
    return cachedClipDocuments;
}

} // namespace AssetIO
