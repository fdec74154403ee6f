#include "database/core/Field.h"

#include <QDataStream>
#include <QHash>

namespace Qorm {

namespace {

// Registered before main, so that queued signals and variants carry the type from the start.
const int fieldMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<Field>("Qorm::Field");
    return qRegisterMetaType<Field>("Qorm::Field");
}();

} // namespace

Field messageKeyToField(const QString &key)
{
    static const QHash<QString, Field> fields {
        {QStringLiteral("clipname"), FieldClipName},
        {QStringLiteral("project"), FieldProject},
        {QStringLiteral("project_id"), FieldProjectId},
        {QStringLiteral("project_folder_id"), FieldProjectFolderId},
        {QStringLiteral("scene"), FieldScene},
        {QStringLiteral("take"), FieldTake},
        {QStringLiteral("keywords"), FieldComments},
        {QStringLiteral("comments"), FieldComments},
        {QStringLiteral("comment"), FieldComments},
        {QStringLiteral("thumbnail"), FieldThumbnail},
        {QStringLiteral("in"), FieldTimecodeIn},
        {QStringLiteral("out"), FieldTimecodeOut},
        {QStringLiteral("tape"), FieldTape},
        {QStringLiteral("custom"), FieldCustom},
    };
    return fields.value(key, FieldNone);
}

QDataStream &operator<<(QDataStream &stream, Field field)
{
    return stream << qint32(field);
}

QDataStream &operator>>(QDataStream &stream, Field &field)
{
    qint32 value = 0;
    stream >> value;
    field = Field(value);
    return stream;
}

} // namespace Qorm
