#include "interchange/devices/BranchStructure.h"

#include "interchange/devices/DeviceType.h"

#include <QVariantMap>

namespace {

// The two parts' assets for one location, listed as one.
class BranchStructureAsset : public StructureAsset
{
public:
    BranchStructureAsset(const StructureAssetPtr &left, const StructureAssetPtr &right)
        : m_left(left)
        , m_right(right)
    {
    }
    QList<StructureLocation> allLocations() const override
    {
        QList<StructureLocation> locations;
        if (m_left)
            locations += m_left->allLocations();
        if (m_right)
            locations += m_right->allLocations();
        return locations;
    }

private:
    StructureAssetPtr m_left;
    StructureAssetPtr m_right;
};

// Asks one part under its own lock. Parts are locked one at a time, so two branches that share
// leaves in either order never wait on each other.
template<typename F>
auto ask(const StructurePtr &part, F f) -> decltype(f(part.data()))
{
    StructureLocker locker(part.data());
    return f(part.data());
}

} // namespace

BranchStructure::BranchStructure() = default;

BranchStructure::BranchStructure(const StructurePtr &left, const StructurePtr &right)
    : Structure(left ? left->rootDir() : QDir())
    , m_left(left)
    , m_right(right)
{
}

BranchStructure::~BranchStructure() = default;

// A branch with an unset part (only a JSON form can make one) answers as an empty structure.

bool BranchStructure::isUnknown() const
{
    if (!complete())
        return false;
    return ask(m_left, [](Structure *s) { return s->isUnknown(); })
        || ask(m_right, [](Structure *s) { return s->isUnknown(); });
}

DeviceInfo BranchStructure::deviceInfo() const
{
    if (!complete())
        return DeviceInfo();
    return ask(m_left, [](Structure *s) { return s->deviceInfo(); });
}

Media::FileDataResult BranchStructure::clipData(const QString &videoFile) const
{
    if (!complete())
        return Media::FileDataResult();
    const Media::FileDataResult result = ask(m_left, [&](Structure *s) { return s->clipData(videoFile); });
    if (result.isValid())
        return result;
    return ask(m_right, [&](Structure *s) { return s->clipData(videoFile); });
}

QString BranchStructure::clipNameForVideoFile(const QString &videoFile) const
{
    if (!complete())
        return QString();
    const QString name = ask(m_left, [&](Structure *s) { return s->clipNameForVideoFile(videoFile); });
    return name.isEmpty() ? ask(m_right, [&](Structure *s) { return s->clipNameForVideoFile(videoFile); }) : name;
}

QString BranchStructure::proxyFileForVideoFile(const QString &videoFile) const
{
    if (!complete())
        return QString();
    const QString proxy = ask(m_left, [&](Structure *s) { return s->proxyFileForVideoFile(videoFile); });
    return proxy.isEmpty() ? ask(m_right, [&](Structure *s) { return s->proxyFileForVideoFile(videoFile); }) : proxy;
}

QVariant BranchStructure::metaDataForVideoFile(
    const QString &videoFile, const QString &elementPath, QVariant::Type type) const
{
    if (!complete())
        return QVariant();
    const QVariant value
        = ask(m_left, [&](Structure *s) { return s->metaDataForVideoFile(videoFile, elementPath, type); });
    if (value.canConvert(int(type)))
        return value;
    return ask(m_right, [&](Structure *s) { return s->metaDataForVideoFile(videoFile, elementPath, type); });
}

Maybe<AssetIO::ImportExportFormat> BranchStructure::metaDataImportFormat() const
{
    if (!complete())
        return Maybe<AssetIO::ImportExportFormat>();
    return ask(m_left, [](Structure *s) { return s->metaDataImportFormat(); });
}

void BranchStructure::startWalk()
{
    if (!complete())
        return;
    ask(m_left, [](Structure *s) { s->startWalk(); });
    ask(m_right, [](Structure *s) { s->startWalk(); });
}

bool BranchStructure::hasNextLocation() const
{
    if (!complete())
        return false;
    return ask(m_left, [](Structure *s) { return s->hasNextLocation(); })
        || ask(m_right, [](Structure *s) { return s->hasNextLocation(); });
}

StructureLocation BranchStructure::nextLocation()
{
    if (!complete())
        return StructureLocation();
    const StructureLocation fromLeft
        = ask(m_left, [](Structure *s) { return s->hasNextLocation() ? s->nextLocation() : StructureLocation(); });
    if (!fromLeft.isNull())
        return fromLeft;
    return ask(m_right, [](Structure *s) { return s->nextLocation(); });
}

bool BranchStructure::hasNextSubStructure() const
{
    return false;
}

StructurePtr BranchStructure::takeSubStructure()
{
    return StructurePtr();
}

void BranchStructure::setAllowAndIgnoreLists(
    const QStringList &fileAllowList, const QStringList &fileIgnoreList, const QStringList &dirIgnoreList)
{
    if (m_left)
        m_left->setAllowAndIgnoreLists(fileAllowList, fileIgnoreList, dirIgnoreList);
    if (m_right)
        m_right->setAllowAndIgnoreLists(fileAllowList, fileIgnoreList, dirIgnoreList);
}

StructureAssetPtr BranchStructure::assetForLocation(const StructureLocation &location) const
{
    if (!complete())
        return StructureAssetPtr();
    const StructureAssetPtr left = ask(m_left, [&](Structure *s) { return s->assetForLocation(location); });
    const StructureAssetPtr right = ask(m_right, [&](Structure *s) { return s->assetForLocation(location); });
    return StructureAssetPtr(new BranchStructureAsset(left, right));
}

bool BranchStructure::letParentWalkIntoStructure() const
{
    return complete() && m_left->letParentWalkIntoStructure() && m_right->letParentWalkIntoStructure();
}

QList<StructurePtr> BranchStructure::leaves() const
{
    QList<StructurePtr> result;
    if (m_left)
        result += m_left->leaves();
    if (m_right)
        result += m_right->leaves();
    return result.isEmpty() ? Structure::leaves() : result;
}

QVariant BranchStructure::toJSON() const
{
    QVariantMap map = Structure::toJSON().toMap();
    if (m_left)
        map.insert(QStringLiteral("left"), m_left->toJSON());
    if (m_right)
        map.insert(QStringLiteral("right"), m_right->toJSON());
    return map;
}

bool BranchStructure::fromJSON(const QVariant &json)
{
    if (!Structure::fromJSON(json))
        return false;
    const QVariantMap map = json.toMap();
    if (map.contains(QStringLiteral("left"))) {
        m_left = DeviceType::structureForJSON(map.value(QStringLiteral("left")));
        if (!m_left)
            return false;
    }
    if (map.contains(QStringLiteral("right"))) {
        m_right = DeviceType::structureForJSON(map.value(QStringLiteral("right")));
        return bool(m_right);
    }
    return true;
}

QString BranchStructure::getTypeName() const
{
    return typeName();
}

QString BranchStructure::typeName()
{
    return QStringLiteral("BranchStructure");
}
