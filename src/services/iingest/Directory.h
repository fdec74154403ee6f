#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;

namespace iingest {

// One entry of a server's directory listing: a folder's name and whether it has sub-folders.
// The second flag is the server's own; the client keeps it and never reads it.
struct Directory
{
    QString name;
    bool hasChildren = false;
    bool extraFlag = false;

    bool operator==(const Directory &other) const
    {
        return name == other.name && hasChildren == other.hasChildren && extraFlag == other.extraFlag;
    }
    bool operator!=(const Directory &other) const { return !(*this == other); }
};

// The name, then the two flags of one byte each.
QDataStream &operator<<(QDataStream &stream, const Directory &directory);
QDataStream &operator>>(QDataStream &stream, Directory &directory);

} // namespace iingest

Q_DECLARE_METATYPE(iingest::Directory)
