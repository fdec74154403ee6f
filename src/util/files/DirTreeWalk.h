#pragma once

#include "util/files/VisitedDirectories.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

// Walks a folder tree depth-first, one entry per step, listing a folder only when the
// walk reaches it. A User decides for each folder whether it is entered.
class DirTreeWalk
{
public:
    class User
    {
    public:
        // What walkDir answers.
        enum Answer { Skip = 0, EnterWithFiles = 1, EnterDirsOnly = 2 };

        virtual ~User();
        virtual void walkFile(const QFileInfo &file) = 0;
        // EnterWithFiles lists the folder's files and sub-folders, EnterDirsOnly only its
        // sub-folders; anything else leaves it alone.
        virtual int walkDir(const QDir &dir) = 0;
        virtual void walkDone() = 0;
    };

    // Lists the root at once (files included), with the root handle's name filters and order.
    DirTreeWalk(User &user, const QDir &root);
    virtual ~DirTreeWalk();

    DirTreeWalk(const DirTreeWalk &) = delete;
    DirTreeWalk &operator=(const DirTreeWalk &) = delete;

    // Handles one pending entry, or reports the end to the user.
    void next();
    // Wildcard patterns (whole name, any case) of folders never offered to the user.
    void setDirectoryIgnoreList(const QStringList &patterns);

    void expandDirContents(const QDir &dir, bool withFiles);

private:
    void push(const QFileInfoList &entries);

    User &m_user;
    QVector<QFileInfo> m_pending;
    QList<QRegularExpression> m_dirIgnorePatterns;
    VisitedDirectories m_visited;
};

// A compiled wildcard pattern matching a whole name without regard to case.
QRegularExpression wildcardNamePattern(const QString &pattern);
