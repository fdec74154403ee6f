#include "util/files/DirWalker.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <algorithm>

namespace {

bool isSameOrBelow(const QString &candidate, const QString &path)
{
    return candidate == path
        || (candidate.size() > path.size() && candidate.startsWith(path) && candidate.at(path.size()) == '/');
}

} // namespace

DirWalker::DirWalker(QObject *parent)
    : QObject(parent)
{
}

DirWalker::DirWalker(const QDir &root, const QStringList &ignoreNames, QObject *parent)
    : QObject(parent)
    , m_root(root)
    , m_ignoreNames(ignoreNames)
{
    m_ignoreNames << QStringLiteral("resource.frk") << QStringLiteral("Thumbs.db") << QStringLiteral("__MACOSX");
    reset();
}

DirWalker::~DirWalker() = default;

void DirWalker::reset()
{
    m_pending.clear();
    m_results.clear();
    m_visited.clear();
    m_pending.append(m_root.absolutePath());
    queueSomeDirsIfPossible();
}

bool DirWalker::hasNext() const
{
    return !m_results.isEmpty();
}

QString DirWalker::next()
{
    if (m_results.isEmpty()) {
        qCWarning(lcLibrary) << "DirWalker::next: no directory left";
        return QString();
    }
    const QString path = m_results.takeFirst();
    if (m_results.isEmpty())
        queueSomeDirsIfPossible();
    return path;
}

void DirWalker::ignore(const QString &path)
{
    m_ignoreNames.append(path);
    m_results.erase(std::remove_if(m_results.begin(), m_results.end(),
                        [&](const QString &result) { return isSameOrBelow(result, path); }),
        m_results.end());
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                        [&](const QString &pending) { return isSameOrBelow(pending, path); }),
        m_pending.end());
    if (m_results.isEmpty())
        queueSomeDirsIfPossible();
}

bool DirWalker::shouldIgnore(const QString &name) const
{
    return m_ignoreNames.contains(name, Qt::CaseSensitive);
}

QDir DirWalker::rootDir() const
{
    return m_root;
}

void DirWalker::queueSomeDirsIfPossible()
{
    while (m_results.isEmpty() && !m_pending.isEmpty())
        expandDirContents(QDir(m_pending.takeLast()));
}

void DirWalker::expandDirContents(const QDir &dir)
{
    const QString path = dir.absolutePath();
    if (shouldIgnore(dir.dirName())) {
        qCDebug(lcLibrary) << "DirWalker: skipping directory:" << path;
        return;
    }
    // A link back to a folder already walked would never end.
    if (!m_visited.enter(path)) {
        qCDebug(lcLibrary) << "DirWalker: skipping directory already walked:" << path;
        return;
    }
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString subPath = entry.absoluteFilePath();
        m_results.append(subPath);
        m_pending.append(subPath);
    }
}
