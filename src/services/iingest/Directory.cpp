#include "services/iingest/Directory.h"

#include "util/core/StreamableMetaType.h"

#include <QDataStream>

namespace iingest {

namespace {

const int metaTypesRegistered = [] {
    registerStreamableMetaType<Directory>("iingest::Directory");
    // By name only: Qt's list reader would reserve whatever count a variant from outside claims.
    qRegisterMetaType<QList<Directory>>("QList<iingest::Directory>");
    return 0;
}();

} // namespace

QDataStream &operator<<(QDataStream &stream, const Directory &directory)
{
    return stream << directory.name << directory.hasChildren << directory.extraFlag;
}

QDataStream &operator>>(QDataStream &stream, Directory &directory)
{
    return stream >> directory.name >> directory.hasChildren >> directory.extraFlag;
}

} // namespace iingest
