#pragma once

#include <QString>

#include <set>
#include <utility>

// Remembers folders by device and inode, so walks that follow links to folders end
// when a link leads back to a folder already walked.
class VisitedDirectories
{
public:
    // Records the folder the path leads to (following links). False when that folder was
    // recorded before; true when it is new or cannot be examined.
    bool enter(const QString &path);
    // Whether the folder the path leads to was recorded.
    bool contains(const QString &path) const;
    void clear();

private:
    std::set<std::pair<quint64, quint64>> m_seen;
};
