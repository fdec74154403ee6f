/*
 * Supplies locations from a directory walk and the folder lookup that ignores case. A walk begins
 * with startWalk, which hands the root, the recursion mode and the filter lists to a new walker;
 * hasNextLocation and nextLocation then draw from it. Filters must therefore be set or loaded from
 * JSON before the walk starts.
 */
#include "interchange/devices/LeafStructure.h"

#include "LibraryLogging.h"

#include <QVariantMap>

LeafStructure::LeafStructure() = default;

LeafStructure::LeafStructure(const QDir &root, DirTreeWalker::Recurse recurse)
    : Structure(root)
    , m_recurse(recurse)
{
}

LeafStructure::~LeafStructure() = default;

void LeafStructure::startWalk()
{
    // Releases the old walker before the new one is built, so two never exist at once. A repeated
    // call starts again from the root.
    m_walker.reset();
    m_walker.reset(new DirTreeWalker(rootDir(), m_recurse, m_dirIgnoreList, m_fileAllowList, m_fileIgnoreList));
}

bool LeafStructure::hasNextLocation() const
{
    return m_walker && m_walker->hasNext();
}

StructureLocation LeafStructure::nextLocation()
{
    if (!m_walker)
        return StructureLocation();
    // The location refers back to this structure, so the object must already be held by a shared
    // pointer.
    return StructureLocation(sharedFromThis(), m_walker->next());
}

bool LeafStructure::hasNextSubStructure() const
{
    return false;
}

StructurePtr LeafStructure::takeSubStructure()
{
    // Nothing calls this on a leaf; a caller that does gets nothing rather than a dead program.
    Q_ASSERT_X(false, "LeafStructure::takeSubStructure", "no substructures of this structure");
    qCWarning(lcLibrary) << "no substructures of this structure";
    return StructurePtr();
}

void LeafStructure::setAllowAndIgnoreLists(
    const QStringList &fileAllowList, const QStringList &fileIgnoreList, const QStringList &dirIgnoreList)
{
    m_fileAllowList = fileAllowList;
    m_fileIgnoreList = fileIgnoreList;
    m_dirIgnoreList = dirIgnoreList;
}

QVariant LeafStructure::toJSON() const
{
    QVariantMap map = Structure::toJSON().toMap();
    if (!m_fileAllowList.isEmpty())
        map.insert(QStringLiteral("file_white_list"), m_fileAllowList);
    if (!m_fileIgnoreList.isEmpty())
        map.insert(QStringLiteral("file_black_list"), m_fileIgnoreList);
    if (!m_dirIgnoreList.isEmpty())
        map.insert(QStringLiteral("directory_black_list"), m_dirIgnoreList);
    return map;
}

// A key that is absent leaves its list as it was, matching toJSON, which omits empty lists. The
// lists are set before the base class reads its part, so they may have changed even when false is
// returned.
bool LeafStructure::fromJSON(const QVariant &json)
{
    const QVariantMap map = json.toMap();
    if (map.contains(QStringLiteral("file_white_list")))
        m_fileAllowList = map.value(QStringLiteral("file_white_list")).toStringList();
    if (map.contains(QStringLiteral("file_black_list")))
        m_fileIgnoreList = map.value(QStringLiteral("file_black_list")).toStringList();
    if (map.contains(QStringLiteral("directory_black_list")))
        m_dirIgnoreList = map.value(QStringLiteral("directory_black_list")).toStringList();
    return Structure::fromJSON(json);
}

QString LeafStructure::getTypeName() const
{
    return typeName();
}

QString LeafStructure::typeName()
{
    return QStringLiteral("LeafStructure");
}

QString LeafStructure::childDirPath(const QDir &dir, const QString &name)
{
    // An exact match wins, so the scan below runs only when the spelling differs, as with Private
    // on disk for private. Sorting by name fixes the choice if several children differ only in
    // case.
    if (dir.exists(name) && QFileInfo(dir.filePath(name)).isDir())
        return dir.filePath(name);
    const QStringList children = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &child : children) {
        if (child.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(child);
    }
    return QString();
}

bool LeafStructure::enterDir(QDir &dir, const QString &name)
{
    const QString path = childDirPath(dir, name);
    if (path.isEmpty())
        return false;
    // dir is assigned only after cd has succeeded, which lets callers keep using it after a failed
    // lookup.
    QDir entered(dir);
    if (!entered.cd(QFileInfo(path).fileName()))
        return false;
    dir = entered;
    return true;
}
