#pragma once

#include "util/files/VisitedDirectories.h"

#include <QDir>
#include <QObject>
#include <QStringList>
#include <QVector>

// Hands out the absolute paths of the folders below a root, one folder's sub-folders at a
// time; a sub-tree can be pruned while walking.
class DirWalker : public QObject
{
    Q_OBJECT

public:
    // Walks the current folder once reset() is called.
    explicit DirWalker(QObject *parent = nullptr);
    // Folders named in ignoreNames (and "resource.frk", "Thumbs.db", "__MACOSX") are handed
    // out but not walked.
    DirWalker(const QDir &root, const QStringList &ignoreNames, QObject *parent = nullptr);
    ~DirWalker() override;

    void reset();
    bool hasNext() const;
    QString next();
    // Prunes the path and everything below it from what is still to come.
    void ignore(const QString &path);
    bool shouldIgnore(const QString &name) const;
    QDir rootDir() const;

    void queueSomeDirsIfPossible();
    void expandDirContents(const QDir &dir);

private:
    QDir m_root;
    QVector<QString> m_pending;
    QStringList m_results;
    QStringList m_ignoreNames;
    VisitedDirectories m_visited;
};
