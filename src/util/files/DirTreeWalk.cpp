#include "util/files/DirTreeWalk.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace {

const QDir::Filters dirsOnly = QDir::AllDirs | QDir::NoDotAndDotDot;

} // namespace

QRegularExpression wildcardNamePattern(const QString &pattern)
{
    QRegularExpression expression(
        QRegularExpression::anchoredPattern(QRegularExpression::wildcardToRegularExpression(pattern)),
        QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid())
        qCWarning(lcLibrary) << "DirTreeWalk: invalid name pattern" << pattern << expression.errorString();
    return expression;
}

DirTreeWalk::User::~User() = default;

DirTreeWalk::DirTreeWalk(User &user, const QDir &root)
    : m_user(user)
{
    // The root is always listed; the ignore patterns and the user's answer only concern
    // folders below it.
    m_visited.enter(root.absolutePath());
    push(root.entryInfoList(root.nameFilters(), dirsOnly | QDir::Files, root.sorting()));
}

DirTreeWalk::~DirTreeWalk() = default;

void DirTreeWalk::push(const QFileInfoList &entries)
{
    m_pending.reserve(m_pending.size() + entries.size());
    for (const QFileInfo &entry : entries)
        m_pending.append(entry);
}

void DirTreeWalk::next()
{
    if (m_pending.isEmpty()) {
        m_user.walkDone();
        return;
    }
    const QFileInfo entry = m_pending.takeLast();
    if (!entry.isDir()) {
        m_user.walkFile(entry);
        return;
    }

    const QString name = entry.fileName();
    for (const QRegularExpression &pattern : qAsConst(m_dirIgnorePatterns)) {
        if (pattern.match(name).hasMatch()) {
            qCDebug(lcLibrary) << "Ignore list directory found " << name;
            return;
        }
    }
    // A link back to a folder already walked would never end.
    const QString path = entry.absoluteFilePath();
    if (m_visited.contains(path)) {
        qCDebug(lcLibrary) << "DirTreeWalk: skipping directory already walked:" << path;
        return;
    }
    const QDir dir(path);
    switch (m_user.walkDir(dir)) {
    case User::EnterWithFiles:
        expandDirContents(dir, true);
        break;
    case User::EnterDirsOnly:
        expandDirContents(dir, false);
        break;
    default:
        break;
    }
}

void DirTreeWalk::setDirectoryIgnoreList(const QStringList &patterns)
{
    m_dirIgnorePatterns.clear();
    for (const QString &pattern : patterns)
        m_dirIgnorePatterns.append(wildcardNamePattern(pattern));
}

void DirTreeWalk::expandDirContents(const QDir &dir, bool withFiles)
{
    m_visited.enter(dir.absolutePath());
    // A fresh handle: no name filters, default order (by name, any case).
    const QDir listed(dir.absolutePath());
    push(listed.entryInfoList(withFiles ? dirsOnly | QDir::Files : dirsOnly, QDir::Name | QDir::IgnoreCase));
}
