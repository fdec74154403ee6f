#include "records/base/CustomSystemData.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QUrl>

namespace Qorm {

namespace {

const QString customKey = QStringLiteral("custom");
const QString customTypesKey = QStringLiteral("customtypes");

// The type name written beside a value; lists travel as text lists, so they are named as text.
QString typeNameOf(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QString::fromLatin1(QVariant::typeToName(QMetaType::QString));
    default:
        return QString::fromLatin1(QVariant::typeToName(value.userType()));
    }
}

// The type a name in "customtypes" stands for; 0 when the name is no type Qt knows.
int typeNamed(const QVariant &name)
{
    SystemData::cronConfigType(); // so that its name is known
    const QByteArray text = name.toString().toLatin1();
    return text.isEmpty() ? QMetaType::UnknownType : QMetaType::type(text.constData());
}

// Dates, times and date-times: the empty-equivalent texts give the null value; any other text
// must parse as ISO 8601.
template<typename T>
bool readTemporal(QVariant &value, const char *what)
{
    const QString text = value.toString();
    if (isEmptyStringOrEquivalent(text)) {
        value = QVariant::fromValue(T());
        return true;
    }
    const T parsed = T::fromString(text, Qt::ISODate);
    value = QVariant::fromValue(parsed);
    if (parsed.isValid())
        return true;
    qCWarning(lcLibrary).nospace() << "customFromJSON can't convert: " << text << " to a " << what;
    return false;
}

bool isList(const QVariant &value)
{
    return value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList;
}

// Converts one value read from JSON to the type its name gives; false when it does not convert.
bool convertCustomValue(QVariant &value, int type)
{
    switch (type) {
    case QMetaType::QDate:
        return readTemporal<QDate>(value, "date");
    case QMetaType::QTime:
        return readTemporal<QTime>(value, "time");
    case QMetaType::QDateTime:
        return readTemporal<QDateTime>(value, "datetime");
    case QMetaType::QUrl: {
        const QString text = value.toString();
        value = isEmptyStringOrEquivalent(text) ? QUrl() : QUrl(text, QUrl::TolerantMode);
        return true;
    }
    case QMetaType::QVariantMap:
        // A map stays a map.
        return convertToType(value, QVariant::Map);
    case QMetaType::QVariantList:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return convertToType(value, isList(value) ? QVariant::StringList : QVariant::String);
    case QMetaType::QRect:
        // Qt has no conversion from text to a rectangle: read the text form it was written in.
        if (value.userType() == QMetaType::QString)
            return SystemData::variantFromJSONFriendly(QVariant::Rect, value);
        return convertToType(value, QVariant::Rect);
    default:
        break;
    }
    // Nor from text to a schedule.
    if (type == int(SystemData::cronConfigType()))
        return SystemData::variantFromJSONFriendly(SystemData::cronConfigType(), value);
    return convertToType(value, QVariant::Type(type));
}

} // namespace

void CustomSystemData::setCustomData(const QString &name, const QVariant &value)
{
    m_customData.insert(name, value);
    markDirty(name);
}

QVariant CustomSystemData::customToJSON(QMap<QString, QVariant> &map, int flags) const
{
    const QSet<QString> marked = dirtyCustomFields();
    QVariantMap values;
    QVariantMap types;
    for (auto it = m_customData.cbegin(); it != m_customData.cend(); ++it) {
        if (dirtyOnly(flags) && !marked.contains(it.key()))
            continue;
        const QString typeName = typeNameOf(it.value());
        if (typeName.isEmpty())
            continue;
        QVariant value = it.value();
        variantToJSONFriendly(QVariant::Type(it.value().userType()), value);
        values.insert(it.key(), value);
        types.insert(it.key(), typeName);
    }
    if (!values.isEmpty()) {
        map.insert(customKey, values);
        if (!(flags & NoCustomTypes))
            map.insert(customTypesKey, types);
    }
    return map;
}

bool CustomSystemData::customFromJSON(const QMap<QString, QVariant> &map)
{
    const auto custom = map.constFind(customKey);
    if (custom == map.constEnd())
        return true;
    const QVariantMap values = custom.value().toMap();
    const QVariantMap types = map.value(customTypesKey).toMap();
    bool success = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QVariant value = it.value();
        const int type = typeNamed(types.value(it.key()));
        if (type == QMetaType::UnknownType) {
            qCWarning(lcLibrary).nospace()
                << "customFromJSON can't convert: " << value << " - no type information supplied";
        } else {
            success = convertCustomValue(value, type) && success;
        }
        setCustomData(it.key(), value);
    }
    return success;
}

void CustomSystemData::flattenDirtyCustomFields(const QMap<QString, QVariant> &reference)
{
    const QSet<QString> marked = dirtyCustomFields();
    for (const QString &name : marked) {
        if (m_customData.value(name) == reference.value(name))
            clearDirty(name);
    }
}

} // namespace Qorm
