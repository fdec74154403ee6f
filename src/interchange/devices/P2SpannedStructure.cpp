/*
 * Presents two P2 structures as one by holding them as the sides of a BranchStructure. File
 * questions, the walk and the list of cards are passed to that branch, while clip questions are
 * put to the left side first and to the right side if the left has no answer. Clips and locations
 * are rebound to the join on their way out, so the relation walk inherited from P2Structure calls
 * back into these overrides and can step from one card to the other.
 */
#include "interchange/devices/P2SpannedStructure.h"

#include "LibraryLogging.h"

#include <QVariantMap>

// Leaves both sides empty, for fromJSON to fill.
P2SpannedStructure::P2SpannedStructure()
    : m_branch(new BranchStructure)
{
}

// The join takes the left card's root as its own. The cards carry their own reference count, so
// new pointers made from data() share ownership with the callers' pointers.
P2SpannedStructure::P2SpannedStructure(const P2Ptr &left, const P2Ptr &right)
    : P2Structure(left ? left->rootDir() : QDir())
    , m_branch(new BranchStructure(StructurePtr(left.data()), StructurePtr(right.data())))
{
}

P2SpannedStructure::~P2SpannedStructure() = default;

P2SpannedStructure::P2Ptr P2SpannedStructure::left() const
{
    // Null when the side is missing or is no P2 structure, which is why callers test the result.
    return P2Ptr(dynamic_cast<P2Structure *>(m_branch->left().data()));
}

P2SpannedStructure::P2Ptr P2SpannedStructure::right() const
{
    return P2Ptr(dynamic_cast<P2Structure *>(m_branch->right().data()));
}

Media::FileDataResult P2SpannedStructure::clipData(const QString &videoFile) const
{
    return m_branch->clipData(videoFile);
}

QString P2SpannedStructure::clipNameForVideoFile(const QString &videoFile) const
{
    return m_branch->clipNameForVideoFile(videoFile);
}

QString P2SpannedStructure::proxyFileForVideoFile(const QString &videoFile) const
{
    return m_branch->proxyFileForVideoFile(videoFile);
}

QVariant P2SpannedStructure::metaDataForVideoFile(
    const QString &videoFile, const QString &elementPath, QVariant::Type type) const
{
    return m_branch->metaDataForVideoFile(videoFile, elementPath, type);
}

void P2SpannedStructure::startWalk()
{
    m_branch->startWalk();
}

bool P2SpannedStructure::hasNextLocation() const
{
    return m_branch->hasNextLocation();
}

StructureLocation P2SpannedStructure::nextLocation()
{
    // The join, not the card, answers for the file's asset.
    return StructureLocation(sharedFromThis(), m_branch->nextLocation().absolutePath());
}

bool P2SpannedStructure::hasNextSubStructure() const
{
    return m_branch->hasNextSubStructure();
}

StructurePtr P2SpannedStructure::takeSubStructure()
{
    return m_branch->takeSubStructure();
}

void P2SpannedStructure::setAllowAndIgnoreLists(
    const QStringList &fileAllowList, const QStringList &fileIgnoreList, const QStringList &dirIgnoreList)
{
    // The lists go to the branch too, because the walk runs there and not in the base class.
    P2Structure::setAllowAndIgnoreLists(fileAllowList, fileIgnoreList, dirIgnoreList);
    m_branch->setAllowAndIgnoreLists(fileAllowList, fileIgnoreList, dirIgnoreList);
}

bool P2SpannedStructure::letParentWalkIntoStructure() const
{
    return m_branch->letParentWalkIntoStructure();
}

QList<StructurePtr> P2SpannedStructure::leaves() const
{
    // A join without sides has no cards to name, so it counts as its own single leaf.
    if (!m_branch->left() && !m_branch->right())
        return P2Structure::leaves();
    return m_branch->leaves();
}

QVariant P2SpannedStructure::toJSON() const
{
    QVariantMap map = P2Structure::toJSON().toMap();
    map.insert(QStringLiteral("branch"), m_branch->toJSON());
    return map;
}

bool P2SpannedStructure::fromJSON(const QVariant &json)
{
    if (!P2Structure::fromJSON(json))
        return false;
    // The sides are read into a new branch that replaces m_branch only after both have passed, so
    // a refused form leaves the present cards in place.
    QExplicitlySharedDataPointer<BranchStructure> branch(new BranchStructure);
    if (!branch->fromJSON(json.toMap().value(QStringLiteral("branch"))))
        return false;
    // The cast of a null pointer is null, so a missing side is refused just like one of another
    // type.
    if (!dynamic_cast<P2Structure *>(branch->left().data()) || !dynamic_cast<P2Structure *>(branch->right().data())) {
        qCWarning(lcLibrary) << "P2SpannedStructure: a side of the JSON form is no P2 structure";
        return false;
    }
    m_branch = branch;
    return true;
}

QString P2SpannedStructure::getTypeName() const
{
    return typeName();
}

QString P2SpannedStructure::typeName()
{
    return QStringLiteral("P2SpannedStructure");
}

P2Structure::Clip P2SpannedStructure::clipForLocation(const StructureLocation &location) const
{
    Clip clip;
    if (const P2Ptr side = left())
        clip = side->clipForLocation(location);
    if (!clip.isValid()) {
        if (const P2Ptr side = right())
            clip = side->clipForLocation(location);
    }
    // Clips compare equal only if their structures match. Both this method and getClip therefore
    // hand out the join, so that the cycle check in assetForLocation recognises a clip whichever
    // way it was reached.
    if (clip.isValid())
        clip.structure = sharedFromThis();
    return clip;
}

P2Structure::Clip P2SpannedStructure::getClip(const QString &clipName, const QString &globalClipId) const
{
    Clip clip;
    if (const P2Ptr side = left())
        clip = side->getClip(clipName, globalClipId);
    if (!clip.isValid()) {
        if (const P2Ptr side = right())
            clip = side->getClip(clipName, globalClipId);
    }
    if (clip.isValid())
        clip.structure = sharedFromThis();
    return clip;
}

QDomDocument P2SpannedStructure::domForClip(const Clip &clip) const
{
    // A side answers with a null document for a clip whose root lies elsewhere, and that sends the
    // question on to the other side.
    QDomDocument document;
    if (const P2Ptr side = left())
        document = side->domForClip(clip);
    if (document.isNull()) {
        if (const P2Ptr side = right())
            document = side->domForClip(clip);
    }
    return document;
}

QSet<QString> P2SpannedStructure::getInternalClipIds() const
{
    QSet<QString> ids;
    if (const P2Ptr side = left())
        ids += side->getInternalClipIds();
    if (const P2Ptr side = right())
        ids += side->getInternalClipIds();
    return ids;
}

QSet<QString> P2SpannedStructure::getExternalClipIds() const
{
    QSet<QString> ids;
    if (const P2Ptr side = left())
        ids += side->getExternalClipIds();
    if (const P2Ptr side = right())
        ids += side->getExternalClipIds();
    // An id that one card misses may be on the other. With A on the left asking for B, and B on
    // the right asking for A, nothing is left over and the span is complete.
    return ids.subtract(getInternalClipIds());
}
