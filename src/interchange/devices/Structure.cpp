/*
 * Supplies the default behaviour of a card structure: saving and restoring it, checking that its
 * media is still there, grouping its files into assets, and merging structures or taking leaves
 * out of them. Listing assets and checking validity both run the structure's own walk, whose
 * position is kept in the object, so two walks must not overlap. Subclasses steer the results by
 * overriding methods such as assetForLocation() and combine().
 */
#include "interchange/devices/Structure.h"

#include "LibraryLogging.h"
#include "interchange/devices/DeviceXML.h"
#include "util/filetypes/FileType.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <vector>

namespace {

// Remembers the first video file the walk meets: the card is there while that file is.
class ClipValidator : public Structure::Validator
{
public:
    explicit ClipValidator(const Structure &structure)
        : m_structure(structure)
        , m_videoFile(findVideoFile())
    {
    }

    // With a file remembered, the card is valid while that file exists. With none, the walk runs
    // again: still no video means nothing changed and the card is valid, while a video that has
    // turned up makes this one call return false, and later calls check that new file.
    bool isValid() const override
    {
        if (!m_videoFile.isEmpty())
            return QFileInfo::exists(m_videoFile);
        m_videoFile = findVideoFile();
        return m_videoFile.isEmpty();
    }

private:
    QString findVideoFile() const
    {
        auto *structure = const_cast<Structure *>(&m_structure);
        structure->startWalk();
        while (structure->hasNextLocation()) {
            const QString path = structure->nextLocation().absolutePath();
            if (looksLikeAVideoFile(QFileInfo(path)))
                return path;
        }
        return QString();
    }

    // Must stay declared before m_videoFile: members are initialised in declaration order, and the
    // search that fills m_videoFile already uses this reference.
    const Structure &m_structure;
    mutable QString m_videoFile;
};

} // namespace

Structure::Validator::~Validator() = default;

Structure::Structure()
    : Counter<Structure>("structure")
{
}

Structure::Structure(const QDir &root)
    : Counter<Structure>("structure")
    , m_root(root)
{
}

Structure::~Structure() = default;

bool Structure::hasMediaFiles() const
{
    return true;
}

bool Structure::isUnknown() const
{
    return false;
}

Media::FileDataResult Structure::clipData(const QString &) const
{
    return Media::FileDataResult();
}

QString Structure::clipNameForVideoFile(const QString &) const
{
    return QString();
}

QString Structure::proxyFileForVideoFile(const QString &) const
{
    return QString();
}

QVariant Structure::metaDataForVideoFile(
    const QString &videoFile, const QString &elementPath, QVariant::Type type) const
{
    // The base metaDataFile() names no file, so a subclass provides values here by overriding that
    // method.
    const QDomDocument document = DeviceXML::readClipData(metaDataFile(videoFile));
    if (document.isNull())
        return QVariant();
    return DeviceXML::extractXMLValue(document, elementPath, type);
}

QString Structure::metaDataFile(const QString &) const
{
    return QString();
}

Maybe<AssetIO::ImportExportFormat> Structure::metaDataImportFormat() const
{
    return Maybe<AssetIO::ImportExportFormat>();
}

void Structure::setAllowAndIgnoreLists(const QStringList &, const QStringList &, const QStringList &) { }

bool Structure::letParentWalkIntoStructure() const
{
    return false;
}

// Returning the object itself is the sign for "not combined" that combineMulti() looks for.
StructurePtr Structure::combine(const StructurePtr &)
{
    return sharedFromThis();
}

QList<StructurePtr> Structure::leaves() const
{
    return {sharedFromThis()};
}

QVariant Structure::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("type_name"), getTypeName());
    map.insert(QStringLiteral("root_dir"), m_root.absolutePath());
    return map;
}

// The root is replaced only when both fields are there and the type name equals that of the
// virtual getTypeName(), so JSON saved by one kind of structure is refused by another.
bool Structure::fromJSON(const QVariant &json)
{
    const QVariantMap map = json.toMap();
    if (!map.contains(QStringLiteral("type_name"))) {
        qCWarning(lcLibrary) << "JSON contains no type name field";
        return false;
    }
    const QString type = map.value(QStringLiteral("type_name")).toString();
    if (type != getTypeName()) {
        qCWarning(lcLibrary) << "JSON type:" << type << "doesn't match type of object:" << getTypeName();
        return false;
    }
    if (!map.contains(QStringLiteral("root_dir"))) {
        qCWarning(lcLibrary) << "JSON has no root_dir field";
        return false;
    }
    m_root = QDir(map.value(QStringLiteral("root_dir")).toString());
    return true;
}

QString Structure::getTypeName() const
{
    return typeName();
}

QString Structure::typeName()
{
    return QStringLiteral("Structure");
}

Structure::Validator *Structure::createValidator() const
{
    return new ClipValidator(*this);
}

// The reference count lives in the object, so pointers made here share it with existing ones. The
// object must be on the heap and already held by a StructurePtr, or it is deleted when the
// returned pointer goes away.
StructurePtr Structure::sharedFromThis() const
{
    return StructurePtr(const_cast<Structure *>(this));
}

// Compares text, including case, so both paths must be spelled alike. A slash must follow the
// folder's name: /card/VIDEO2/a is not inside /card/VIDEO, because position 11 holds "2".
bool Structure::pathIsInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (!path.startsWith(folder))
        return false;
    if (path.size() == folder.size() || folder.endsWith(QLatin1Char('/')))
        return true;
    return path.at(folder.size()) == QLatin1Char('/');
}

// Say the walk gives V and X. If the asset for V names both, both are marked as taken and X is
// skipped in its turn. If it names V and a Y that was not walked, V is listed as a single file and
// X still gets its own turn.
QList<StructureAssetPtr> Structure::assets() const
{
    auto *self = const_cast<Structure *>(this);
    // Pending locations in walk order, so a card lists its assets the same way in every run;
    // the hash only answers whether a location is still pending.
    std::vector<StructureLocation> order;
    QHash<StructureLocation, bool> pending;
    self->startWalk();
    while (self->hasNextLocation()) {
        const StructureLocation location = self->nextLocation();
        if (pending.contains(location))
            continue;
        pending.insert(location, true);
        order.push_back(location);
    }

    const QString root = m_root.absolutePath();
    QList<StructureAssetPtr> result;
    for (const StructureLocation &current : order) {
        if (!pending.value(current))
            continue;
        const StructureAssetPtr asset = assetForLocation(current);
        const QList<StructureLocation> locations = asset ? asset->allLocations() : QList<StructureLocation>();
        bool missing = false;
        bool underRoot = false;
        for (const StructureLocation &location : locations) {
            // value() gives false both for a location never walked and for one that an earlier
            // asset took, which keeps a file from ending up in two assets.
            if (!pending.value(location)) {
                qCDebug(lcLibrary) << "missing:" << location.absolutePath() << !location.isNull();
                missing = true;
            }
            if (pathIsInside(location.absolutePath(), root))
                underRoot = true;
        }
        if (!missing && !locations.isEmpty()) {
            if (underRoot)
                result << asset;
            // The files are taken even when the asset lies wholly outside the root and was not
            // listed.
            for (const StructureLocation &location : locations)
                pending.insert(location, false);
        } else {
            // An asset that names files the walk did not give stands for its current file
            // alone; one that names no file at all is dropped.
            if (underRoot)
                result << StructureAssetPtr(new SingleFileStructureAsset(current));
            pending.insert(current, false);
        }
    }
    return result;
}

// The validator is made on the first call, so changes are measured from then and not from when the
// structure was built.
bool Structure::isValid() const
{
    if (!m_validator)
        m_validator.reset(createValidator());
    if (!m_validator)
        return true;
    return m_validator->isValid();
}

// Leaves match by address, not by folder, so a second object made for the same card removes
// nothing. A null argument takes no leaf away, and a null pointer comes back when no leaf remains.
StructurePtr Structure::remove(const StructurePtr &other) const
{
    const QList<StructurePtr> mine = leaves();
    const QList<StructurePtr> theirs = other ? other->leaves() : QList<StructurePtr>();
    QSet<const Structure *> taken;
    for (const StructurePtr &leaf : theirs)
        taken.insert(leaf.data());
    // Kept in leaf order rather than set order, so what remains does not depend on addresses.
    QList<StructurePtr> rest;
    QSet<const Structure *> seen;
    for (const StructurePtr &leaf : mine) {
        if (!taken.contains(leaf.data()) && !seen.contains(leaf.data())) {
            seen.insert(leaf.data());
            rest << leaf;
        }
    }
    if (rest.isEmpty())
        return StructurePtr();
    // Equal counts mean that no leaf was taken and none was repeated, so this object itself can be
    // returned.
    if (rest.size() == mine.size())
        return sharedFromThis();
    const StructurePtr first = rest.takeFirst();
    return first->combineMulti(rest).first();
}

// Folds the others into this structure from left to right. Those that do not combine are set
// aside, and the accumulator comes last: if A combines with B into AB, but AB does not combine
// with C, the list {B, C} gives {C, AB}.
QList<StructurePtr> Structure::combineMulti(const QList<StructurePtr> &others) const
{
    StructurePtr accumulator = sharedFromThis();
    QList<StructurePtr> result;
    for (const StructurePtr &other : others) {
        const StructurePtr combined = accumulator->combine(other);
        // Identity is the only test, so a combine() that merges has to return a different object;
        // one that altered and returned itself would count as not combined.
        if (combined.data() == accumulator.data())
            result << other;
        else
            accumulator = combined;
    }
    result << accumulator;
    return result;
}
