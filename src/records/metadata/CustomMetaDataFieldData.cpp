/*
 * Converts one metadata field to and from a flat JSON map, and checks, prints and converts the
 * values entered for it. The setters here and fromJSON() leave dirty marks in the SystemData base,
 * and toJSON() asks writesField() before it writes most parts. Enum members travel as text, looked
 * up in three tables by enum number. The value methods take a QVariant from the caller and go by a
 * field type: conformValueToType() brings a value into the stored form, which the required-value
 * check and toSimpleString() then read.
 */
#include "records/metadata/CustomMetaDataFieldData.h"
#include "LibraryLogging.h"

#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace Qorm {

namespace {

// An entry's position is its enum number, so Markers, which is 2, gives "markers". The same texts
// are the JSON values, so reordering or rewording an entry changes how existing JSON is read.
const char *const extendsTexts[] = {"assets", "logs", "markers"};
const char *const uiTexts[] = {"normal", "icons", "buttons"};
const char *const attributesTexts[] = {"editable", "read-only", "write-once"};

// Taking the array by reference makes a table of any length but three fail to compile. A number
// outside 0 to 2 gives a warning and an empty string instead of a read past the table.
QString enumText(const char *const (&texts)[3], int value, const char *warning)
{
    if (value >= 0 && value < 3)
        return QLatin1String(texts[value]);
    qCWarning(lcLibrary) << warning << value;
    return QString();
}

// Unknown text falls back to 0 after a warning, which means "assets", "normal" or "editable". For
// Extends that is not the member's default: Logs stays only when the JSON has no "extends" key.
int enumValue(const char *const (&texts)[3], const QString &text, const char *warning)
{
    for (int value = 0; value < 3; ++value) {
        if (text == QLatin1String(texts[value]))
            return value;
    }
    qCWarning(lcLibrary) << warning << text;
    return 0;
}

// QVariant keeps QStringList and QVariantList as two types. toList() reads both, so callers can
// treat them alike once this returns true.
bool isList(const QVariant &value)
{
    return value.type() == QVariant::StringList || value.type() == QVariant::List;
}

// Setting an equal value leaves the record unmarked, so writing back what is already there does
// not count as a change. T is deduced from both member and value, so the two must have exactly the
// same type.
template<typename T>
void setMarked(SystemData &record, T &member, const T &value, int field)
{
    if (member == value)
        return;
    member = value;
    record.markDirty(field);
}

} // namespace

CustomMetaDataFieldData::~CustomMetaDataFieldData() = default;

// This and the setters below mark through setMarked(). The inline setters in the header, such as
// setUIGroupRow(), store without marking.
void CustomMetaDataFieldData::setName(const QString &name)
{
    setMarked(*this, m_name, name, Name);
}

void CustomMetaDataFieldData::setType(QVariant::Type type)
{
    setMarked(*this, m_type, type, Type);
}

void CustomMetaDataFieldData::setExtends(Extends extends)
{
    setMarked(*this, m_extends, extends, ExtendsField);
}

void CustomMetaDataFieldData::setCustomUI(CustomUI ui)
{
    setMarked(*this, m_customUI, ui, CustomUIField);
}

void CustomMetaDataFieldData::setMultipleSelection(bool multiple)
{
    setMarked(*this, m_multipleSelection, multiple, MultipleSelection);
}

void CustomMetaDataFieldData::setRequiredField(bool required)
{
    setMarked(*this, m_required, required, Required);
}

void CustomMetaDataFieldData::setAttributes(Attributes attributes)
{
    setMarked(*this, m_attributes, attributes, AttributesField);
}

// Edits made through allowedValuesRef() bypass this comparison and its mark.
void CustomMetaDataFieldData::setAllowedValues(const CustomMetaDataFieldValuesData &values)
{
    setMarked(*this, m_allowedValues, values, AllowedValues);
}

// Assigning a default object replaces the SystemData part too, marks included, so both sets are
// copied first and put back afterwards. fromJSON() starts with this call, so marks set before a
// read survive it.
void CustomMetaDataFieldData::clear()
{
    const QSet<int> dirty = this->dirty();
    const QSet<QString> dirtyCustom = dirtyCustomFields();
    *this = CustomMetaDataFieldData();
    for (const int field : dirty)
        markDirty(field);
    for (const QString &field : dirtyCustom)
        markDirty(field);
}

QVariant CustomMetaDataFieldData::toJSON(int flags) const
{
    QVariantMap map;
    // The id and uuid identify the record, so they do not depend on the flags and are left out
    // only while unset.
    if (m_customFieldID != -1)
        map.insert(QStringLiteral("custom_field_id"), m_customFieldID);
    if (!m_uuid.isNull())
        map.insert(QStringLiteral("uuid"), uuidToStrippedString(m_uuid));
    if (!m_key.isEmpty() && writesField(flags, Key))
        map.insert(QStringLiteral("db_key"), m_key);
    if (writesField(flags, Name))
        map.insert(QStringLiteral("name"), m_name);
    // An unset type is written as empty text; others use Qt's own type name, for example
    // "QString", which fromJSON() turns back with nameToType().
    if (writesField(flags, Type))
        map.insert(QStringLiteral("type"),
            m_type == QVariant::Invalid ? QString() : QString::fromLatin1(QVariant::typeToName(m_type)));
    if (writesField(flags, ExtendsField))
        map.insert(QStringLiteral("extends"), extendsToString(m_extends));
    if (writesField(flags, CustomUIField))
        map.insert(QStringLiteral("ui"), uiToString(m_customUI));
    if (writesField(flags, AttributesField))
        map.insert(QStringLiteral("attributes"), attributesToString(m_attributes));
    if (writesField(flags, MultipleSelection))
        map.insert(QStringLiteral("multi_select"), m_multipleSelection);
    if (writesField(flags, Required))
        map.insert(QStringLiteral("required_field"), m_required);
    if (writesField(flags, UIGroup))
        map.insert(QStringLiteral("custom_metadata_group_id"), toIntOrNull(m_uiGroup));
    if (writesField(flags, UIGroupRow))
        map.insert(QStringLiteral("custom_metadata_group_ui_group_row"), m_uiGroupRow);
    if (writesField(flags, UIGroupColumn))
        map.insert(QStringLiteral("custom_metadata_group_ui_group_column"), m_uiGroupColumn);
    if (writesField(flags, UIGroupShowLabel))
        map.insert(QStringLiteral("custom_metadata_group_ui_group_show_label"), m_uiGroupShowLabel);
    // The mark is tested as well as the content, so a list that was emptied on purpose still
    // differs here from one that never had values.
    if (writesField(flags, AllowedValues, !m_allowedValues.isEmpty() || isDirty(AllowedValues)))
        map.insert(QStringLiteral("allowed_values"), m_allowedValues.toJSON(flags));
    // Template 7 and field 12 give "7.12". Without both ids there is no such pair, and the key is
    // left out.
    if (m_configurationID >= 1 && m_customFieldID >= 1)
        map.insert(QStringLiteral("custom_field_in_configuration_id"),
            QStringLiteral("%1.%2").arg(m_configurationID).arg(m_customFieldID));
    return map;
}

// Missing keys keep the defaults set by clear(), not the values the object held before. The result
// is true even for a value that is no map, which simply leaves a default field.
bool CustomMetaDataFieldData::fromJSON(const QVariant &value)
{
    clear();
    const QVariantMap map = value.toMap();
    // Each key read marks its field.
    const auto read = [&](const char *key, int field, auto &&apply) {
        const auto it = map.constFind(QLatin1String(key));
        if (it == map.cend())
            return;
        apply(it.value());
        // The id and uuid pass 0 here and so leave no mark.
        if (field > 0)
            markDirty(field);
    };
    read("custom_field_id", 0, [&](const QVariant &v) { m_customFieldID = v.toInt(); });
    read("uuid", 0, [&](const QVariant &v) { m_uuid = QUuid(v.toString()); });
    read("db_key", Key, [&](const QVariant &v) { m_key = v.toString(); });
    read("name", Name, [&](const QVariant &v) { m_name = v.toString(); });
    read("type", Type,
        [&](const QVariant &v) { m_type = QVariant::nameToType(v.toString().toLocal8Bit().constData()); });
    read("extends", ExtendsField, [&](const QVariant &v) { m_extends = stringToExtends(v.toString()); });
    read("ui", CustomUIField, [&](const QVariant &v) { m_customUI = stringToUI(v.toString()); });
    read("attributes", AttributesField, [&](const QVariant &v) { m_attributes = stringToAttributes(v.toString()); });
    read("multi_select", MultipleSelection, [&](const QVariant &v) { m_multipleSelection = v.toBool(); });
    read("required_field", Required, [&](const QVariant &v) { m_required = v.toBool(); });
    read("custom_metadata_group_id", UIGroup, [&](const QVariant &v) { m_uiGroup = v.toInt(); });
    read("custom_metadata_group_ui_group_row", UIGroupRow, [&](const QVariant &v) { m_uiGroupRow = v.toInt(); });
    read("custom_metadata_group_ui_group_column", UIGroupColumn,
        [&](const QVariant &v) { m_uiGroupColumn = v.toInt(); });
    // Read as a number: a JSON true is 1, the text "true" is no number.
    read("custom_metadata_group_ui_group_show_label", UIGroupShowLabel,
        [&](const QVariant &v) { m_uiGroupShowLabel = v.toInt() != 0; });
    read("allowed_values", AllowedValues, [&](const QVariant &v) { m_allowedValues.fromJSON(v); });
    // "<configuration id>.<field id>", written for a field of a template: read back, the field
    // keeps its template.
    const QString inConfiguration = map.value(QStringLiteral("custom_field_in_configuration_id")).toString();
    bool ok = false;
    // "7.12" yields 7; the part after the dot is ignored because the field id has its own key. "7"
    // and "7.1.2" fail the dot count, and the template id stays at -1.
    const int configurationID = inConfiguration.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (ok && configurationID >= 1 && inConfiguration.count(QLatin1Char('.')) == 1)
        m_configurationID = configurationID;
    return true;
}

bool CustomMetaDataFieldData::isValidValueForRequiredField(const QVariant &value) const
{
    if (!value.isValid())
        return false;
    switch (m_type) {
    case QVariant::Map: {
        // Map fields are judged by their JSON text, where an empty object counts as not given.
        const QString text = value.toString();
        return !text.isEmpty() && text != QLatin1String("{}");
    }
    case QVariant::Url:
        return !value.toString().isEmpty();
    case QVariant::String:
        // A multiple selection arrives as a list and needs at least one item; the items themselves
        // are not looked at.
        if (isList(value))
            return !value.toList().isEmpty();
        return !value.toString().isEmpty();
    // Any valid value is enough for the other types, so 0 and false count as given.
    default:
        return true;
    }
}

QString CustomMetaDataFieldData::toSimpleString(const QVariant &value) const
{
    static const QList<QVariant::Type> supported = {QVariant::Bool, QVariant::Int, QVariant::Double, QVariant::String,
        QVariant::Date, QVariant::Time, QVariant::DateTime, QVariant::Url};
    if (!supported.contains(m_type)) {
        qCWarning(lcLibrary) << "CustomMetaDataFieldData::toSimpleString: type" << QVariant::typeToName(m_type)
                             << "is not yet supported";
        return QString();
    }
    // Checked before the conversion test, so a field without a value gives empty text and no
    // warning.
    if (value.isNull())
        return QString();
    if (m_type == QVariant::String && isList(value))
        return value.toStringList().join(QStringLiteral(", "));
    if (!value.canConvert(int(m_type))) {
        qCWarning(lcLibrary) << "CustomField::toSimpleString: can't convert" << value << "to type"
                             << QVariant::typeToName(m_type);
        return QString();
    }
    const QLocale locale = QLocale::system();
    switch (m_type) {
    case QVariant::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QVariant::Int:
        return QString::number(value.toInt());
    case QVariant::Double:
        // Six significant digits: 0.25 prints as "0.25", but 1234567 as "1.23457e+06".
        return QString::number(value.toDouble(), 'g', 6);
    case QVariant::Date:
        // Dates and times follow the system locale, so this text differs between machines and
        // suits reading, not parsing back.
        return locale.toString(value.toDate(), QLocale::LongFormat);
    case QVariant::Time:
        return locale.toString(value.toTime(), QLocale::LongFormat);
    case QVariant::DateTime:
        return locale.toString(value.toDateTime(), QLocale::LongFormat);
    case QVariant::Url:
        return value.toUrl().toString();
    default:
        return value.toString();
    }
}

// Works on a copy because QVariant::convert() clears the variant when it fails; the caller's value
// is assigned only on the paths that return true.
bool CustomMetaDataFieldData::conformValueToType(QVariant &value, QVariant::Type type)
{
    // Map fields hold their value as JSON text.
    QVariant::Type target = type == QVariant::Map ? QVariant::String : type;
    QVariant copy = value;
    if (copy.type() == target) {
        value = copy;
        return true;
    }
    if (isList(copy)) {
        const QVariantList items = copy.toList();
        if (target == QVariant::String) {
            // Text fields take a single item as its text and a longer list as JSON text.
            if (items.size() <= 1) {
                value = items.isEmpty() ? QVariant(QString()) : QVariant(items.first().toString());
                return true;
            }
            value = QString::fromUtf8(JSON::VariantToJSON(copy));
            return true;
        }
        // Any other type takes one item, converted on its own; the list's JSON text is no
        // value of a number, date or flag.
        if (items.size() != 1)
            return false;
        // For an Int field, the list ["42"] goes on as the text "42" and ends as the number 42.
        copy = items.first();
    }
    // Text for a Url field stays text; it is not turned into a QUrl.
    if (target == QVariant::Url && copy.type() == QVariant::String)
        target = QVariant::String;
    // Tested again because the item taken from a list, or the target changed for a Url, may match
    // by now.
    if (copy.type() == target) {
        value = copy;
        return true;
    }
    // An empty QVariant has no conversion to a field type, yet is accepted as it is, so a field
    // can be left without a value.
    if (!copy.canConvert(int(target))) {
        if (!copy.isNull())
            return false;
        value = copy;
        return true;
    }
    // canConvert() looks only at the pair of types, while this looks at the content: "abc" for an
    // Int field passes the first test and fails here.
    if (!copy.convert(int(target)))
        return false;
    value = copy;
    return true;
}

QString extendsToString(CustomMetaDataFieldData::Extends extends)
{
    return enumText(extendsTexts, extends, "Unknown CustomMetaDataField::Extends enum:");
}

QString uiToString(CustomMetaDataFieldData::CustomUI ui)
{
    return enumText(uiTexts, ui, "Unknown CustomMetaDataField::CustomUI enum:");
}

QString attributesToString(CustomMetaDataFieldData::Attributes attributes)
{
    return enumText(attributesTexts, attributes, "Unknown CustomMetaDataField::attributesToString enum:");
}

CustomMetaDataFieldData::Extends stringToExtends(const QString &text)
{
    return CustomMetaDataFieldData::Extends(
        enumValue(extendsTexts, text, "Unknown CustomMetaDataField::Extends string:"));
}

CustomMetaDataFieldData::CustomUI stringToUI(const QString &text)
{
    return CustomMetaDataFieldData::CustomUI(enumValue(uiTexts, text, "Unknown CustomMetaDataField::CustomUI string:"));
}

CustomMetaDataFieldData::Attributes stringToAttributes(const QString &text)
{
    return CustomMetaDataFieldData::Attributes(
        enumValue(attributesTexts, text, "Unknown CustomMetaDataField::stringToAttributes string:"));
}

// Fields not yet placed have row -1 and come before row 0. The name breaks ties by the user's
// locale, so that part of the order can vary between systems.
bool customFieldSortLessThanByUIOrder(const CustomMetaDataFieldData &a, const CustomMetaDataFieldData &b)
{
    if (a.uiGroupRow() != b.uiGroupRow())
        return a.uiGroupRow() < b.uiGroupRow();
    if (a.uiGroupColumn() != b.uiGroupColumn())
        return a.uiGroupColumn() < b.uiGroupColumn();
    return QString::localeAwareCompare(a.name(), b.name()) < 0;
}

// Fields of different groups get mixed, since their rows are compared directly; pass the fields of
// one group to get its grid. std::sort is not stable, so fields equal in row, column and name may
// swap.
void customFieldSortByUIOrder(QList<CustomMetaDataFieldData> &fields)
{
    std::sort(fields.begin(), fields.end(), customFieldSortLessThanByUIOrder);
}

QDebug operator<<(QDebug debug, const CustomMetaDataFieldData &field)
{
    // Restores the caller's stream settings when the function returns.
    QDebugStateSaver saver(debug);
    debug << "CustomMetaDataField: Name:" << field.name() << "FieldID:" << field.customFieldID()
          << "FieldKey:" << field.key();
    return debug;
}

} // namespace Qorm
