/*
 * Scans an XML sidecar into one asset record under a user mapping. Each scan lets the format's own
 * importer read the whole document first, then runs the mapping's field expressions over the same
 * device. The starting record is the assetMetaData member, which must be set before scan; a
 * document the importer refuses ends the scan early, with the reason in refused. The CatDV reader
 * also finds the asset's own clip by name, narrows the mapping to that clip's INDEX and keeps
 * judged expressions for later assets. Its cached form adds the clip list and the document nodes,
 * both held for one device.
 */
#include "interchange/assetio/MetadataFormatXMLReaders.h"
#include "LibraryLogging.h"

#include "interchange/assetio/MappingValues.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/SidecarReaders.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlResultItems>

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

// The error goes back to the caller rather than being thrown. A format without an importer gives
// no clips and no error, so the scan goes on to the mapping pass.
QList<ClipExport> clipsByImporter(ImportExportFormat format, const QByteArray &bytes, QString *error)
{
    const SidecarClipReader reader = sidecarClipReader(format);
    if (!reader) {
        qCDebug(lcLibrary) << "no sidecar importer for" << stringFromImportExportFormat(format);
        return {};
    }
    return reader(bytes, {}, error);
}

// The record of a sidecar its importer could not read: the one the scan started from, with why,
// as for a document the mapping pass cannot read.
AssetMetaData unreadRecord(MetadataReader &reader, const QString &error)
{
    // MetaDataMapping::parse looks at refused after each scan and throws its text, so setting it
    // here is what fails that import; the warning stays with the record.
    reader.refused = error;
    AssetMetaData record = reader.assetMetaData;
    record.warnings.append(QObject::tr("Unable to parse file: %1").arg(error));
    return record;
}

// The text of an XQuery string literal in double quotes that holds the text.
QString stringLiteralContent(QString text)
{
    // In an XQuery literal an ampersand starts a reference and a double quote ends the text, so
    // both are escaped: a"b becomes a""b. Without this an INDEX holding either would break the
    // query.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return text;
}

} // namespace

AssetMetaData MetadataQormXMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    // Read once into memory, because up to three readers below need the same bytes and the device
    // is then at its end.
    const QByteArray bytes = device->readAll();
    AssetMetaData found;
    QString error;
    QList<AssetMetaData> records = recordsOf(clipDataFromXML(bytes, &error));
    // Tested before the image and file attempts: a refused document would otherwise look like one
    // that merely has no clips.
    if (!error.isEmpty())
        return unreadRecord(*this, error);
    if (records.size() > 1)
        qCDebug(lcLibrary) << "MetadataQormXMLReader: more than 1 clip in the XML";
    // Images are tried only when there are no clips, and files only when there are no images
    // either.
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
    // Only the first record is used. With none at all, found stays a default record and the
    // mapping pass still runs.
    if (!records.isEmpty())
        found = records.constFirst();
    copyFieldsNotInMapping(assetMetaData, found, mapping);
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataFCP7XMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    QString error;
    const QList<AssetMetaData> records = recordsOf(clipsByImporter(ImportExportFCPXML, device->readAll(), &error));
    if (!error.isEmpty())
        return unreadRecord(*this, error);
    if (records.size() > 1)
        qCDebug(lcLibrary) << "MetadataFCP7XMLReader: more than 1 clip in the XML";
    // A document without clips is no failure: a default record stands in and the field expressions
    // are still evaluated.
    copyFieldsNotInMapping(assetMetaData, records.isEmpty() ? AssetMetaData() : records.constFirst(), mapping);
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataEVSXMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    QString error;
    const QList<AssetMetaData> records = recordsOf(clipsByImporter(ImportExportEVSXML, device->readAll(), &error));
    if (!error.isEmpty())
        return unreadRecord(*this, error);
    // Only the first clip is used, as in MetaDataEVSXML::parse.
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
    QString error;
    // The rate is fixed here and not taken from the target's video, so a target without video is
    // scanned too, where MetaDataSportsCodeXML::parse throws.
    const QList<Qorm::LogEntryData> entries
        = reader ? reader(bytes, Media::FrameRate(100, 1, false), &error) : QList<Qorm::LogEntryData>();
    if (!error.isEmpty())
        return unreadRecord(*this, error);
    // Set only after the error check, so a refused document leaves the log entries of the starting
    // record alone. Otherwise they are replaced, even by an empty list.
    assetMetaData.logEntries = entries;
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataCatDVXMLReader::scan(QIODevice *device, bool strict)
{
    qCDebug(lcLibrary) << "MetadataCatDVXMLReader::scan";
    if (!device)
        return AssetMetaData();
    const QList<AssetMetaData> clips = clipList(device);
    // clipList returns only the clips, so its error arrives through this member and has to be read
    // right after the call.
    if (!clipListError.isEmpty())
        return unreadRecord(*this, clipListError);
    AssetMetaData match = findMatch(clips, assetMetaData);
    // With several clips and no match there is no telling which one belongs to the asset, so a
    // default record is returned. With at most one clip the scan goes on without a match, and then
    // without an index.
    if (match.isNull() && clips.size() >= 2) {
        qCWarning(lcLibrary) << "Clip:" << assetMetaData.displayName() << "not found in" << mapping.fileNameMatchRule()
                             << "Skipping metadata extraction for this clip.";
        return AssetMetaData();
    }
    // A copy is narrowed, since the next asset needs the plain CLIP steps of the member again.
    Qorm::MetadataMapping narrowed = mapping;
    QMap<QString, QVariant> custom = match.clip.assetData().customData();
    const QString index = custom.value(QStringLiteral("CLIPINDEX")).toString();
    if (!index.isEmpty()) {
        applyClipIndex(index, narrowed);
        // CLIPINDEX only carries the clip's INDEX to this point; it is taken out before the record
        // is passed on, so that it does not end up among the asset's custom values.
        custom.remove(QStringLiteral("CLIPINDEX"));
        match.clip.assetData().setCustomData(custom);
    }
    copyFieldsNotInMapping(assetMetaData, match, narrowed);
    QSharedPointer<ClipNodes> nodes;
    if (!index.isEmpty())
        nodes = clipNodes(device);
    // Without an index or a readable document the narrowed expressions run over the whole document
    // instead.
    if (!nodes)
        return scanFieldMappings(device, strict, assetMetaData, narrowed);
    // Each query that stays inside the clip runs from the clip's elements; over them the clip step
    // needs no INDEX, so every asset runs the same texts, compiled once.
    PartFocus part;
    part.namespaces = nodes->namespaces;
    const QString step = QStringLiteral("/CLIP[@INDEX=\"%1\"]/").arg(stringLiteralContent(index));
    // The lambda refers to locals of this call, so part must not be kept beyond the scan below.
    part.nodesFor = [&](const QString &expression, QString *relative, QString *group) -> QVector<QXmlItem> {
        // Whether a rule stays inside its clip does not hang on the INDEX: judged once per rule.
        const int at = expression.indexOf(step);
        if (at < 0)
            return {};
        // The clip step is cut out and a null character marks its place, so the same rule for
        // INDEX 3 and INDEX 7 gives one cache entry.
        const QString rule = expression.left(at) + QChar(0) + expression.mid(at + step.size());
        auto local = m_localRules.constFind(rule);
        if (local == m_localRules.constEnd()) {
            const QString key = clipLocalKey(expression, index);
            // Holds the path above the clip and the expression relative to it:
            // /A/B/CLIP[@INDEX="3"]/NAME gives A/B and NAME. A rule that leaves its clip is stored
            // with an empty second part, so it is not judged again either.
            local = m_localRules.insert(rule,
                {key.section(QLatin1Char('\n'), 0, 0),
                    key.isEmpty() ? QString() : clipLocalExpression(expression, index)});
        }
        if (local->second.isEmpty())
            return {};
        // All clips below one path are collected at the first request, so later assets only look
        // up their INDEX.
        auto found = nodes->clips.find(local->first);
        if (found == nodes->clips.end())
            found = nodes->clips.insert(local->first, clipsBelow(*nodes, local->first));
        *relative = local->second;
        *group = local->first;
        return found->value(index);
    };
    return scanFieldMappings(device, strict, assetMetaData, narrowed, &part);
}

// Groups the clips below the path by INDEX. Clips numbered 3, 7, 3 give two elements under 3, in
// document order, and one under 7. An invalid query gives an empty result.
QHash<QString, QVector<QXmlItem>> MetadataCatDVXMLReader::clipsBelow(const ClipNodes &nodes, const QString &head)
{
    QHash<QString, QVector<QXmlItem>> clips;
    const QString path = QLatin1Char('/') + head + QStringLiteral("/CLIP[@INDEX]");
    const QXmlItem document = focusItem(*nodes.document);
    // The clips, and apart their INDEX texts in the same order.
    QXmlQuery *const elements = compiled(document, buildQuery(path, nodes.namespaces));
    // Both paths select with the same [@INDEX] test, so the two results have equal length and can
    // be paired by position. Dropping the test from one would shift the pairs.
    QXmlQuery *const indexes
        = compiled(document, buildQuery(path + QStringLiteral("/string(@INDEX)"), nodes.namespaces));
    QXmlResultItems elementItems;
    QXmlResultItems indexItems;
    if (!elements->isValid() || !indexes->isValid())
        return clips;
    elements->evaluateTo(&elementItems);
    indexes->evaluateTo(&indexItems);
    for (QXmlItem element = elementItems.next(), value = indexItems.next(); !element.isNull() && !value.isNull();
         element = elementItems.next(), value = indexItems.next())
        clips[value.toAtomicValue().toString()].append(element);
    return clips;
}

QSharedPointer<MetadataCatDVXMLReader::ClipNodes> MetadataCatDVXMLReader::clipNodes(QIODevice *device)
{
    if (!device)
        return {};
    // The clip list may have read the device to its end, so it is rewound before the document is
    // loaded, and again afterwards for the next user.
    device->seek(0);
    QSharedPointer<ClipNodes> nodes(new ClipNodes);
    nodes->document = focus(device);
    device->seek(0);
    // A null result sends scan back to queries over the whole document.
    if (!nodes->document)
        return {};
    nodes->namespaces = documentNamespaces(*nodes->document);
    return nodes;
}

QString MetadataCatDVXMLReader::clipDocumentKey(const QStringList &ancestors, const QString &index)
{
    // An element name cannot hold a line break, so the path can be cut off again at the first one,
    // as scan does.
    return ancestors.join(QLatin1Char('/')) + QLatin1Char('\n') + index;
}

QString MetadataCatDVXMLReader::clipLocalExpression(const QString &expression, const QString &index)
{
    const QString step = QStringLiteral("/CLIP[@INDEX=\"%1\"]/").arg(stringLiteralContent(index));
    const int at = expression.indexOf(step);
    if (at < 0)
        return expression;
    // The step has already taken one slash. NAME stays NAME, while /NAME, left over from a double
    // slash, becomes .//NAME; without the dot it would start at the document's root.
    const QString rest = expression.mid(at + step.size());
    // "CLIP//NAME": the descendants of the clip.
    return rest.startsWith(QLatin1Char('/')) ? QStringLiteral("./") + rest : rest;
}

// Judges by text alone whether an expression can run from the clip's own element; an empty key
// means no. The test is strict on purpose of the result: a refused expression is still answered
// from the document, while one wrongly accepted could give other values.
QString MetadataCatDVXMLReader::clipLocalKey(const QString &expression, const QString &index)
{
    const QString step = QStringLiteral("/CLIP[@INDEX=\"%1\"]/").arg(stringLiteralContent(index));
    const int at = expression.indexOf(step);
    if (at < 0)
        return QString();
    // The path to the clip: plain element names from the root, nothing else.
    static const QRegularExpression plainPath(QStringLiteral("^(/[A-Za-z_][A-Za-z0-9_.-]*)*$"));
    const QString head = expression.left(at);
    // A head of /A/B passes. One with a double slash, a prefix or a predicate does not, since it
    // could not be used as the plain path clipsBelow builds on.
    if (!plainPath.match(head).hasMatch())
        return QString();
    // What follows stays inside the clip: child, descendant and attribute steps with predicates
    // free of paths; no parent or other axes, functions, variables, unions or operators that
    // would read from the document's root.
    QString rest = expression.mid(at + step.size());
    // An expression that ends with the clip step selects nothing inside the clip.
    if (rest.isEmpty())
        return QString();
    QString bare;
    // Quoted texts are blanked first, so that characters in them are not taken for syntax:
    // [@T="a/b()"] becomes [@T='']. A quote that is not closed refuses the expression.
    for (int i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = rest.indexOf(c, i + 1);
            if (end < 0)
                return QString();
            bare += QStringLiteral("''");
            // Jumps to the closing quote; the loop's own increment then steps past it.
            i = end;
            continue;
        }
        bare += c;
    }
    // These two node tests are allowed although they have parentheses. They become a plain name
    // here, so NAME/text() passes the check below while count(NAME) is refused.
    bare.replace(QStringLiteral("text()"), QStringLiteral("T"));
    bare.replace(QStringLiteral("node()"), QStringLiteral("T"));
    static const QRegularExpression outside(QStringLiteral("[()$|,{};#&]|\\.\\.|::"));
    if (bare.contains(outside))
        return QString();
    // Counts open predicates. Spaces and operators are accepted only inside one, slashes only
    // outside: B[@ID = ''] passes, while "A + B" and B[C/D] are refused.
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
            // A slash must follow a finished step or another slash, otherwise it could begin a
            // path from the root. At position 0 a slash is assumed before it, which lets the rest
            // of a double slash through.
            const QChar before = i == 0 ? QLatin1Char('/') : bare.at(i - 1);
            if (!(before.isLetterOrNumber() || before == QLatin1Char('_') || before == QLatin1Char(']')
                    || before == QLatin1Char('*') || before == QLatin1Char('/')))
                return QString();
        }
        // Catches a closing bracket before its opening one, as in A]B[, where the final count
        // would be zero again.
        if (depth < 0)
            return QString();
    }
    if (depth != 0)
        return QString();
    return clipDocumentKey(head.split(QLatin1Char('/'), Qt::SkipEmptyParts), index);
}

QList<AssetMetaData> MetadataCatDVXMLReader::clipList(QIODevice *device)
{
    // Cleared on each read, so that the error of an earlier document does not refuse this one.
    clipListError.clear();
    if (!device)
        return {};
    return recordsOf(clipsByImporter(ImportExportCatDVXML, device->readAll(), &clipListError));
}

AssetMetaData MetadataCatDVXMLReader::findMatch(const QList<AssetMetaData> &clips, const AssetMetaData &asset)
{
    // Only the last suffix is cut off: "match.cam1.mov" is looked up as "match.cam1".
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
            // The first clip of a name keeps its place, as in a walk from the front.
            if (!m_clipsByName.contains(name))
                m_clipsByName.insert(name, i);
        }
    }
    // The first clip that passes either test wins; at that clip the file name is tested first.
    const int byFileName = m_clipsByName.value(baseName, -1);
    const int byClipName = m_clipsByName.value(clipName, -1);
    // The smaller position wins: a file name found at clip 4 and a clip name at clip 2 give clip
    // 2; both at clip 2 count as a file name match.
    if (byFileName >= 0 && (byClipName < 0 || byFileName <= byClipName)) {
        qCDebug(lcLibrary) << "matched (filename) " << clips.at(byFileName).clip.metaData().clipName() << baseName;
        return clips.at(byFileName);
    }
    if (byClipName >= 0) {
        qCDebug(lcLibrary) << "matched (clipname) " << clips.at(byClipName).clip.metaData().clipName() << clipName;
        return clips.at(byClipName);
    }
    qCDebug(lcLibrary) << "MetadataCatDVXMLReader::findMatch unable to find match for" << assetMetaData.displayName();
    // A null record, which scan tests with isNull().
    return AssetMetaData();
}

void MetadataCatDVXMLReader::applyClipIndex(const QString &index, Qorm::MetadataMapping &mapping)
{
    QList<Qorm::MetadataFieldMapping> fieldMappings = mapping.fieldMappingList();
    // Must be the same text as the step that scan, clipLocalExpression and clipLocalKey search
    // for, or no expression would be recognised as belonging to its clip.
    const QString narrowedClip = QStringLiteral("/CLIP[@INDEX=\"%1\"]/").arg(stringLiteralContent(index));
    for (Qorm::MetadataFieldMapping &fieldMapping : fieldMappings) {
        QString match = fieldMapping.match();
        // With INDEX 3, /A/CLIP/NAME becomes /A/CLIP[@INDEX="3"]/NAME. Both slashes are part of
        // the search, so /CLIPS/ and an expression ending in /CLIP stay as they are.
        match.replace(QStringLiteral("/CLIP/"), narrowedClip);
        fieldMapping.setMatch(match);
    }
    mapping.setFieldMappingList(fieldMappings);
}

QList<AssetMetaData> CachedMetadataCatDVXMLReader::clipList(QIODevice *device)
{
    // The device pointer is the key, so its content must not change while this reader is in use.
    // clipListError is reset only by a real read; for the same device the error therefore stays,
    // and each further scan is refused like the first.
    if (device != cachedClipListDevice) {
        cachedClipList = MetadataCatDVXMLReader::clipList(device);
        cachedClipListDevice = device;
    }
    return cachedClipList;
}

QSharedPointer<MetadataCatDVXMLReader::ClipNodes> CachedMetadataCatDVXMLReader::clipNodes(QIODevice *device)
{
    // A null result is remembered too. The nodes are shared through the pointer, so clips
    // collected during one asset's scan serve the next asset.
    if (device != cachedClipNodesDevice) {
        cachedClipNodes = MetadataCatDVXMLReader::clipNodes(device);
        cachedClipNodesDevice = device;
    }
    return cachedClipNodes;
}

} // namespace AssetIO
