/*
 * Sits between a DirTreeWalk and the outer user: the inner walk reports to this object, which
 * drops unwanted files and folders and forwards the rest. Each forwarded event sets m_reached,
 * which next() clears and then waits for, so one call may take several steps of the inner walk.
 */
#include "util/files/StandardTreeWalk.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace {

bool anyMatches(const QList<QRegularExpression> &patterns, const QString &name)
{
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}

} // namespace

StandardTreeWalk::StandardTreeWalk(DirTreeWalk::User &user, const QDir &root)
    : m_user(user)
    , m_walk(new DirTreeWalk(*this, root))
{
}

StandardTreeWalk::~StandardTreeWalk() = default;

void StandardTreeWalk::next()
{
    m_reached = false;
    while (!m_reached)
        m_walk->next();
}

void StandardTreeWalk::setFileAllowAndIgnoreLists(const QStringList &allow, const QStringList &ignore)
{
    for (const QString &pattern : ignore)
        m_fileIgnorePatterns.append(wildcardNamePattern(pattern.trimmed()));
    for (const QString &pattern : allow)
        m_fileAllowPatterns.append(wildcardNamePattern(pattern.trimmed()));
}

void StandardTreeWalk::setDirectoryIgnoreList(const QStringList &patterns)
{
    m_walk->setDirectoryIgnoreList(patterns);
}

void StandardTreeWalk::walkFile(const QFileInfo &file)
{
    const QString name = file.fileName();
    if (name == QLatin1String("Thumbs.db") || name.startsWith(QLatin1String("._")))
        return;
    // Ignore patterns are tested first, so a name that matches both lists is left out.
    if (anyMatches(m_fileIgnorePatterns, name)) {
        qCDebug(lcLibrary) << "Ignore list file found " << name;
        return;
    }
    // An empty allow list lets every remaining name through.
    if (!m_fileAllowPatterns.isEmpty() && !anyMatches(m_fileAllowPatterns, name)) {
        qCDebug(lcLibrary) << "File not on allow list " << name;
        return;
    }
    m_reached = true;
    m_user.walkFile(file);
}

int StandardTreeWalk::walkDir(const QDir &dir)
{
    // m_reached stays false here, so next() goes on to a later event.
    if (dir.dirName() == QLatin1String("resource.frk"))
        return Skip;
    m_reached = true;
    return m_user.walkDir(dir);
}

void StandardTreeWalk::walkDone()
{
    // The end counts as an event too; without this, next() would keep looping once the walk is
    // over.
    m_reached = true;
    m_user.walkDone();
}
