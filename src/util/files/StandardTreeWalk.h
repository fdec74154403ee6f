#pragma once

#include "util/files/DirTreeWalk.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

// A walk that leaves out what never counts as media (finder droppings, Windows thumbnail
// caches, resource forks) and filters files by allow and ignore patterns before passing
// events on to another user.
class StandardTreeWalk : public DirTreeWalk::User
{
public:
    StandardTreeWalk(DirTreeWalk::User &user, const QDir &root);
    ~StandardTreeWalk() override;

    // Advances until one event has reached the outer user.
    void next();
    // Appends to the file patterns (wildcards, trimmed, any case); nothing is removed.
    void setFileAllowAndIgnoreLists(const QStringList &allow, const QStringList &ignore);
    void setDirectoryIgnoreList(const QStringList &patterns);

    void walkFile(const QFileInfo &file) override;
    int walkDir(const QDir &dir) override;
    void walkDone() override;

private:
    DirTreeWalk::User &m_user;
    std::unique_ptr<DirTreeWalk> m_walk;
    bool m_reached = false;
    QList<QRegularExpression> m_fileAllowPatterns;
    QList<QRegularExpression> m_fileIgnorePatterns;
};
