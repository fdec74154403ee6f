#pragma once

#include "util/files/DirTreeWalk.h"

#include <QObject>
#include <QStringList>

#include <memory>

class StandardTreeWalk;

// Hands out the absolute paths of the files under a folder one at a time, listing each
// folder only when the walk reaches it.
class DirTreeWalker : public QObject, public DirTreeWalk::User
{
    Q_OBJECT

public:
    enum Recurse { NoRecursion = 0, Recursive = 1 };

    // Stands on the first file when it returns. Directory ignore names are wildcard
    // patterns (any case) and, for the recursion test, exact names.
    DirTreeWalker(const QDir &root, Recurse recurse, const QStringList &dirIgnoreList, const QStringList &fileAllowList,
        const QStringList &fileIgnoreList, QObject *parent = nullptr);
    ~DirTreeWalker() override;

    bool hasNext() const;
    // The next absolute file path; empty once the walk has ended.
    QString next();
    bool shouldEnter(const QString &dirName) const;

    void walkFile(const QFileInfo &file) override;
    int walkDir(const QDir &dir) override;
    void walkDone() override;

private:
    void getNextFileIfExists();

    std::unique_ptr<StandardTreeWalk> m_walk;
    QString m_current;
    bool m_done = false;
    QStringList m_dirIgnoreList;
    Recurse m_recurse;
};
