#include "util/files/DirTreeWalker.h"

#include "util/files/StandardTreeWalk.h"

DirTreeWalker::DirTreeWalker(const QDir &root, Recurse recurse, const QStringList &dirIgnoreList,
    const QStringList &fileAllowList, const QStringList &fileIgnoreList, QObject *parent)
    : QObject(parent)
    , m_walk(new StandardTreeWalk(*this, root))
    , m_dirIgnoreList(dirIgnoreList)
    , m_recurse(recurse)
{
    m_walk->setDirectoryIgnoreList(dirIgnoreList);
    m_walk->setFileAllowAndIgnoreLists(fileAllowList, fileIgnoreList);
    getNextFileIfExists();
}

DirTreeWalker::~DirTreeWalker() = default;

bool DirTreeWalker::hasNext() const
{
    return !m_done;
}

QString DirTreeWalker::next()
{
    const QString path = m_current;
    m_current.clear();
    getNextFileIfExists();
    return path;
}

bool DirTreeWalker::shouldEnter(const QString &dirName) const
{
    return m_recurse == Recursive && !m_dirIgnoreList.contains(dirName, Qt::CaseSensitive);
}

void DirTreeWalker::walkFile(const QFileInfo &file)
{
    m_current = file.absoluteFilePath();
}

int DirTreeWalker::walkDir(const QDir &dir)
{
    return shouldEnter(dir.dirName()) ? EnterWithFiles : Skip;
}

void DirTreeWalker::walkDone()
{
    m_done = true;
}

void DirTreeWalker::getNextFileIfExists()
{
    while (!m_done && m_current.isEmpty())
        m_walk->next();
}
