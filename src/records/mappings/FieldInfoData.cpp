/*
 * Findings live in a map from field number to kind to text, and every write to that map also
 * decides the dirty mark of the info field. Setting or removing single findings marks it, while
 * clearing all of them removes the mark. The dirty-only JSON form looks at that mark alone, not at
 * the map. JSON uses the record's tokens, translated through the two function pointers given at
 * construction, so both must be valid before JSON is read or written.
 */
#include "records/mappings/FieldInfoData.h"

#include <QDebug>
#include <QJsonDocument>

namespace Qorm {

FieldInfoData::FieldInfoData(int infoField, FieldToString fieldToString, FieldFromString fieldFromString)
    : m_infoField(infoField)
    , m_fieldToString(fieldToString)
    , m_fieldFromString(fieldFromString)
{
}

FieldInfoData::~FieldInfoData() = default;

void FieldInfoData::setFieldInfo(int field, InfoType type, const QString &text)
{
    // The first text of a field creates its entry here.
    m_fieldInfo[field][type] = text;
    markDirty(m_infoField);
}

QString FieldInfoData::fieldInfo(int field, InfoType type) const
{
    // Looks up by value, so asking for a missing field or kind gives a null text and creates no
    // entry.
    return m_fieldInfo.value(field).value(type);
}

QList<int> FieldInfoData::getFieldsWithInfo(InfoType type) const
{
    QList<int> fields;
    for (auto it = m_fieldInfo.constBegin(); it != m_fieldInfo.constEnd(); ++it) {
        // Presence of the kind counts, not its text: a finding set with an empty text is still
        // listed.
        if (it.value().contains(type))
            fields << it.key();
    }
    return fields;
}

void FieldInfoData::clearFieldInfo(int field, InfoType type)
{
    const auto it = m_fieldInfo.find(field);
    if (it == m_fieldInfo.end())
        return;
    it.value().remove(type);
    markDirty(m_infoField);
}

void FieldInfoData::clearFieldInfo(int field)
{
    m_fieldInfo.remove(field);
    markDirty(m_infoField);
}

void FieldInfoData::clearFieldInfo()
{
    m_fieldInfo.clear();
    clearDirty(m_infoField);
}

QVariant FieldInfoData::toJSON(int flags) const
{
    QVariantMap result;
    if (dirtyOnly(flags) && !isDirty(m_infoField))
        return result;
    QVariantMap fields;
    for (auto field = m_fieldInfo.constBegin(); field != m_fieldInfo.constEnd(); ++field) {
        QVariantMap texts;
        for (auto text = field.value().constBegin(); text != field.value().constEnd(); ++text)
            texts.insert(typeToString(text.key()), text.value());
        // A field whose kinds were all removed one by one is written as an empty map; reading that
        // back adds no entry for it.
        fields.insert(m_fieldToString(field.key()), texts);
    }
    result.insert(m_fieldToString(m_infoField), fields);
    return result;
}

bool FieldInfoData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Cleared before the key is looked up, so a false result leaves the record with no findings
    // and no mark.
    m_fieldInfo.clear();
    clearDirty(m_infoField);
    const auto entry = map.constFind(m_fieldToString(m_infoField));
    if (entry == map.constEnd())
        return false;
    const QVariantMap fields = entry.value().toMap();
    for (auto field = fields.constBegin(); field != fields.constEnd(); ++field) {
        const QVariantMap texts = field.value().toMap();
        const int number = m_fieldFromString(field.key());
        // Kind texts other than "error" and "warning" all land on Unknown, so of two such texts
        // for one field the one with the later key remains.
        for (auto text = texts.constBegin(); text != texts.constEnd(); ++text)
            m_fieldInfo[number][typeFromString(text.key())] = text.value().toString();
    }
    markDirty(m_infoField);
    return true;
}

QString FieldInfoData::typeToString(InfoType type)
{
    switch (type) {
    case Unknown:
        return QStringLiteral("unknown");
    case Error:
        return QStringLiteral("error");
    case Warning:
        return QStringLiteral("warning");
    }
    return QString();
}

FieldInfoData::InfoType FieldInfoData::typeFromString(const QString &text)
{
    if (text == QLatin1String("error"))
        return Error;
    if (text == QLatin1String("warning"))
        return Warning;
    return Unknown;
}

QDebug &operator<<(QDebug &debug, const FieldInfoData &data)
{
    {
        // Restores the quoting afterwards and adds the space when the stream inserts spaces.
        QDebugStateSaver saver(debug);
        debug.nospace().noquote()
            << QJsonDocument::fromVariant(data.toJSON(0)).toJson(QJsonDocument::Indented).constData();
    }
    return debug;
}

} // namespace Qorm
