/*
 * Holds one custom field record and writes changes to it through QormAPI. Name, UI kind and flags
 * are sent by their own setters, while the UI placement setters change only the held record.
 * Changes to the value list go through writeAllowedValues, which sends the record and reads it
 * back, so that new values get the ids a picture upload needs. Pictures take a path of their own,
 * through setThumbnail. The static functions look up names and values, wrap fetched records, and
 * turn types into display texts.
 */
#include "model/custom/CustomField.h"

#include "LibraryLogging.h"
#include "database/custom/CustomMetaDataField.h"
#include "database/custom/CustomMetaDataFieldValues.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaType>

namespace Qorm {

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

int indexOfText(const QList<CustomMetaDataFieldValuesDataValue> &values, const QString &text)
{
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).value() == text)
            return i;
    }
    return -1;
}

// A value the service does not have yet. Its text is marked changed: fields are written in
// their changed-only form, and an unmarked text would reach the service as an empty value.
CustomMetaDataFieldValuesDataValue newValue(const QString &text)
{
    CustomMetaDataFieldValuesDataValue value;
    value.setValue(text);
    return value;
}

} // namespace

CustomField::CustomField() = default;

CustomField::CustomField(int id)
    : m_data(QormAPI::getCustomMetaDataField(id))
{
}

CustomField::CustomField(const CustomMetaDataFieldData &data)
    : m_data(data)
{
}

CustomField::~CustomField() = default;

bool CustomField::operator==(const CustomField &other) const
{
    return id() == other.id();
}

int CustomField::id() const
{
    return m_data.customFieldID();
}

bool CustomField::isValid() const
{
    return m_data.isValid();
}

QString CustomField::key() const
{
    return m_data.key();
}

QString CustomField::name() const
{
    return m_data.name();
}

QVariant::Type CustomField::type() const
{
    return m_data.type();
}

CustomMetaDataFieldData::Extends CustomField::extends() const
{
    return m_data.extends();
}

CustomMetaDataFieldData::CustomUI CustomField::customUI() const
{
    // An invalid field answers with a plain default here, as attributes() does, instead of
    // whatever its record holds.
    return isValid() ? m_data.customUI() : CustomMetaDataFieldData::Normal;
}

CustomMetaDataFieldData::Attributes CustomField::attributes() const
{
    return isValid() ? m_data.attributes() : CustomMetaDataFieldData::Editable;
}

bool CustomField::isMultipleSelection() const
{
    return isValid() && m_data.isMultipleSelection();
}

bool CustomField::isRequiredField() const
{
    return isValid() && m_data.isRequiredField();
}

int CustomField::uiGroup() const
{
    return m_data.uiGroup();
}

int CustomField::uiGroupRow() const
{
    return m_data.uiGroupRow();
}

int CustomField::uiGroupColumn() const
{
    return m_data.uiGroupColumn();
}

bool CustomField::uiGroupShowLabel() const
{
    return m_data.uiGroupShowLabel();
}

QList<CustomMetaDataFieldValuesDataValue> CustomField::allowedValues() const
{
    return m_data.allowedValues().values();
}

const CustomMetaDataFieldData &CustomField::data() const
{
    return m_data;
}

bool CustomField::rename(const QString &name)
{
    if (!isValid() || name.isEmpty())
        return false;
    if (name == m_data.name())
        return true;
    m_data.setName(name);
    return QormAPI::updateCustomMetaDataField(m_data);
}

// Sends the record even when ui is the value already held; setAttributes, setMultipleSelection and
// setRequiredField go through writeDirty instead.
bool CustomField::setCustomUI(CustomMetaDataFieldData::CustomUI ui)
{
    if (!isValid())
        return false;
    m_data.setCustomUI(ui);
    return QormAPI::updateCustomMetaDataField(m_data);
}

bool CustomField::setAttributes(CustomMetaDataFieldData::Attributes attributes)
{
    if (!isValid())
        return false;
    m_data.setAttributes(attributes);
    return writeDirty();
}

bool CustomField::setMultipleSelection(bool multiple)
{
    if (!isValid())
        return false;
    m_data.setMultipleSelection(multiple);
    return writeDirty();
}

bool CustomField::setRequiredField(bool required)
{
    if (!isValid())
        return false;
    m_data.setRequiredField(required);
    return writeDirty();
}

// This and the next three setters send nothing and do not check validity. What they change is part
// of the record that the next update passes on.
void CustomField::setUIGroup(int group)
{
    m_data.setUIGroup(group);
}

void CustomField::setUIGroupRow(int row)
{
    m_data.setUIGroupRow(row);
}

void CustomField::setUIGroupColumn(int column)
{
    m_data.setUIGroupColumn(column);
}

void CustomField::setUIGroupShowLabel(bool show)
{
    m_data.setUIGroupShowLabel(show);
}

bool CustomField::writeDirty()
{
    // Nothing to send counts as success, so false means a failed request.
    if (!m_data.isDirty())
        return true;
    return QormAPI::updateCustomMetaDataField(m_data);
}

void CustomField::reload()
{
    // Replaces the whole record on success, so a change held only here and not yet sent is
    // dropped.
    const CustomMetaDataFieldData fetched = QormAPI::getCustomMetaDataField(id());
    // A failed read keeps what was written rather than leaving an invalid field.
    if (fetched.isValid())
        m_data = fetched;
    else
        qCWarning(lcLibrary) << "CustomField::reload: could not read back field" << id();
}

bool CustomField::writeAllowedValues(const QList<CustomMetaDataFieldValuesDataValue> &values)
{
    // The held container is refilled rather than built anew, because it carries the id that sort()
    // passes to the database.
    CustomMetaDataFieldValuesData allowed = m_data.allowedValues();
    allowed.setValues(values);
    m_data.setAllowedValues(allowed);
    if (!m_data.isDirty())
        return true;
    if (!QormAPI::updateCustomMetaDataField(m_data))
        return false;
    // Values made by newValue have no service id yet; reading the field back brings the ids that
    // updateAllowedValueAtIndex needs for a picture.
    reload();
    return true;
}

bool CustomField::setAllowedValues(const QList<CustomMetaDataFieldValuesDataValue> &values)
{
    return writeAllowedValues(values);
}

bool CustomField::setAllowedValues(const QStringList &values)
{
    QList<CustomMetaDataFieldValuesDataValue> made;
    // Each text becomes a new value without an id, even if the field already has that text. To
    // keep existing values as they are, use the overload that takes value records.
    for (const QString &text : values)
        made << newValue(text);
    return writeAllowedValues(made);
}

bool CustomField::sort()
{
    // The database does the sorting, so the held list shows the old order until the reload.
    if (!SQL::CustomMetaDataFieldValues::sortGroupValues(m_data.allowedValues().id()))
        return false;
    reload();
    return true;
}

bool CustomField::updateAllowedValueAtIndex(int index, const QString &value)
{
    QList<CustomMetaDataFieldValuesDataValue> values = allowedValues();
    // The new text must not be in the list yet, at this index or elsewhere: with "A" and "B",
    // index 1 takes "C" but neither "A" nor "B".
    if (index < 0 || index >= values.size() || indexOfText(values, value) >= 0)
        return false;
    values[index].setValue(value);
    return writeAllowedValues(values);
}

bool CustomField::updateAllowedValueAtIndex(int index, QImage &image)
{
    const QList<CustomMetaDataFieldValuesDataValue> values = allowedValues();
    if (index < 0 || index >= values.size())
        return false;
    // The upload is filed under this id, so the value must be stored already; addAllowedValue
    // therefore writes and reloads first.
    const int valueId = values.at(index).id();
    // No picture to set is not an error; an existing picture is left as it is.
    if (image.isNull())
        return true;

    QImage picture = image;
    if (picture.width() > MaxPictureWidth || picture.height() > MaxPictureHeight) {
        // One side over its limit is enough to scale, and the aspect ratio is kept: if the limits
        // were 100 by 100, a 400 by 200 image would become 100 by 50.
        picture = image.scaled(MaxPictureWidth, MaxPictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        qCDebug(lcLibrary) << "CustomGroupValue::setImage: scaled image from" << image.size() << "to" << picture.size();
    }
    const QString thumbnailId = QormAPI::setThumbnail(Metadata::ThumbnailCustomField, valueId, picture);
    // A failed upload leaves the value as it was: no picture without a stored thumbnail.
    if (thumbnailId.isEmpty()) {
        qCWarning(lcLibrary) << "CustomField::updateAllowedValueAtIndex: picture upload failed for value" << valueId;
        return false;
    }
    // setThumbnail has already stored the picture, so only the held value is brought in line, with
    // no field update or reload.
    m_data.allowedValuesRef().updateValueThumbnail(valueId, thumbnailId, picture);
    return true;
}

bool CustomField::addAllowedValue(const QString &value, QImage &image)
{
    QList<CustomMetaDataFieldValuesDataValue> values = allowedValues();
    if (indexOfText(values, value) >= 0)
        return false;
    values << newValue(value);
    if (!writeAllowedValues(values))
        return false;
    if (image.isNull())
        return true;
    // Relies on the reloaded list ending with the value just added. If the picture fails, the
    // result is false although the value itself has been written.
    return updateAllowedValueAtIndex(allowedValues().size() - 1, image);
}

bool CustomField::removeAllowedValueAtIndex(int index)
{
    QList<CustomMetaDataFieldValuesDataValue> values = allowedValues();
    if (index < 0 || index >= values.size()) {
        qCWarning(lcLibrary) << "CustomField::removeAllowedValueAtIndex: invalid index";
        return false;
    }
    values.removeAt(index);
    return writeAllowedValues(values);
}

int CustomField::usedBy() const
{
    return SQL::CustomMetaDataField::usedBy(m_data);
}

QStringList CustomField::names(CustomMetaDataFieldData::Extends extends)
{
    return SQL::CustomMetaDataField::names(extends);
}

QMap<QString, QVariant> CustomField::assetValues(int assetId, const QList<CustomMetaDataFieldData> &fields)
{
    return SQL::CustomMetaDataField::CustomAssetField::values(assetId, fields, true);
}

QMap<QString, QVariant> CustomField::logValues(int logEntryId, const QList<CustomMetaDataFieldData> &fields)
{
    return SQL::CustomMetaDataField::CustomLogField::values(logEntryId, fields);
}

QList<CustomField> CustomField::all()
{
    QList<CustomField> fields;
    // Wraps each fetched record directly; building the fields by id would cost one more request
    // apiece.
    for (const CustomMetaDataFieldData &data : QormAPI::allCustomMetaDataFields())
        fields << CustomField(data);
    return fields;
}

QList<CustomField> CustomField::all(CustomMetaDataFieldData::Extends extends)
{
    QList<CustomField> fields;
    for (const CustomMetaDataFieldData &data : QormAPI::allCustomMetaDataFields(extends))
        fields << CustomField(data);
    return fields;
}

QString CustomField::typeDescription(const QVariant::Type &type)
{
    // Looked up by name because the id is given out at run time and so cannot be a case label. The
    // result is kept from the first call on, so the type must be registered before then.
    static const int timecodeType = QMetaType::type("Media::Timecode");
    switch (type) {
    case QVariant::Bool:
        return translated("True/False");
    case QVariant::Int:
    case QVariant::ULongLong:
        return translated("Number (integer)");
    case QVariant::Double:
        return translated("Number (real)");
    case QVariant::Map:
        return translated("Table");
    case QVariant::String:
        return translated("Text");
    case QVariant::StringList:
        return translated("Text (List)");
    case QVariant::Date:
        return translated("Date");
    case QVariant::Time:
        return translated("Time");
    case QVariant::DateTime:
        return translated("Date & Time");
    case QVariant::Url:
        return translated("Web link");
    default:
        break;
    }
    // UnknownType is 0, the same as QVariant::Invalid; without the first test an invalid type
    // would be described as a timecode while Media::Timecode is unregistered.
    if (timecodeType != QMetaType::UnknownType && int(type) == timecodeType)
        return translated("Timecode");
    qCWarning(lcLibrary) << "CustomField: typeDescription: unknown type:" << type;
    return translated("Unknown");
}

QString CustomField::fieldDescription(const CustomMetaDataFieldData &field)
{
    if (!field.isValid())
        return QString();
    // The UI kind is tested before the type, so an Icons field reads "Groups" whatever type its
    // values have.
    if (field.customUI() == CustomMetaDataFieldData::Icons)
        return translated("Groups");
    if (field.customUI() == CustomMetaDataFieldData::Buttons)
        return translated("Category");
    QString kind;
    switch (field.extends()) {
    case CustomMetaDataFieldData::Assets:
        kind = translated("Asset data");
        break;
    case CustomMetaDataFieldData::Logs:
        kind = translated("Log list");
        break;
    case CustomMetaDataFieldData::Markers:
        kind = translated("Marker list");
        break;
    }
    // A Date field on log entries gives "Log list - Date". Passing both texts in one arg() call
    // keeps a % sequence in the first from being replaced by the second.
    return QStringLiteral("%1 - %2").arg(kind, typeDescription(field.type()));
}

QDebug operator<<(QDebug debug, const CustomField &field)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "CustomField(" << static_cast<const void *>(&field) << ", " << field.name() << ", "
                    << field.key() << ", " << field.id() << ')';
    return debug;
}

} // namespace Qorm
