#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;

namespace Qorm {

// The value fields of live assets, as observers hear of changes and system messages name
// them. The numbers cross threads and processes, so they never change; the values left out
// are reserved.
enum Field : qint32 {
    FieldTimecodeEnd = 27,
    FieldProject = 28,
    FieldProjectId = 29,
    FieldProjectFolderId = 30,
    FieldTape = 31,
    FieldClipName = 33,
    FieldScene = 34,
    FieldTake = 35,
    FieldComments = 39,
    FieldThumbnail = 40,
    FieldTimecodeIn = 42,
    FieldTimecodeOut = 43,
    FieldValid = 46,
    FieldRecording = 47,
    FieldStatus = 48,
    FieldIndexFile = 50,
    FieldCustom = 52,
    FieldNone = 53
};

// The field of a system-message key (exact, case-sensitive); FieldNone for any other key.
Field messageKeyToField(const QString &key);

QDataStream &operator<<(QDataStream &stream, Field field);
QDataStream &operator>>(QDataStream &stream, Field &field);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::Field)
