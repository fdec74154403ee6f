/*
 * Moves single values between asset records and field mappings, using the mapping's sample value
 * as the place where a value is held and converted. A store loads the record's current value when
 * the overwrite behaviour depends on it, then decides whether to keep, join or replace, shapes the
 * text and writes it to the clip or asset. The copy functions run the same load and store from one
 * record to another. Custom values and comments live both in the asset and in the clip's asset
 * data, and a store writes the two together.
 */
#include "interchange/assetio/MappingValues.h"
#include "LibraryLogging.h"

#include "media/core/TimecodeUtil.h"

#include <QDateTime>

#include <algorithm>

namespace AssetIO {

namespace {

using FieldMapping = Qorm::MetadataFieldMapping;

// The fixed fields copyFieldsNotInMapping carries over when the mapping leaves them out.
const QList<Search::Field> &defaultFields()
{
    static const QList<Search::Field> fields {
        Search::CLIPNAME, Search::PROJECT, Search::TAPE, Search::SCENE, Search::TAKE, Search::COMMENTS};
    return fields;
}

QString fieldName(const FieldMapping &fieldMapping)
{
    return fieldMapping.customField().isEmpty() ? Search::fieldAsUserName(fieldMapping.fixedField())
                                                : fieldMapping.customField();
}

// Writes both copies of the custom data. loadValue reads the asset's copy while
// copyFieldsNotInMapping takes its names from the clip's, so a value set in only one of them would
// be missed by the other.
void setCustomValue(AssetMetaData &record, const QString &name, const QVariant &value)
{
    record.asset.setCustomData(name, value);
    record.clip.assetData().setCustomData(name, value);
}

} // namespace

// With the format "[, ]? \?", the value "blue" and the current sample "red", the separator is ", "
// and the remaining format "? \?" gives "blue ?"; under Append the result is "red, blue ?". With
// no current text the separator is left out and the result is just "blue ?". A format without any
// question mark gets one at its end, so a plain prefix such as "Cam " turns "A" into "Cam A".
QString formatValue(QString value, const FieldMapping &fieldMapping)
{
    if (fieldMapping.type() != QMetaType::QString)
        return value;
    QString format = fieldMapping.stringFormat();
    const QString current = fieldMapping.sampleValueAsString();
    const int open = format.indexOf(QLatin1Char('['));
    const int close = format.indexOf(QLatin1Char(']'));
    const QString separator = open >= 0 && open < close ? format.mid(open + 1, close - open - 1) : QString();
    if (close >= 0)
        format = format.mid(close + 1);
    if (!format.contains(QLatin1Char('?')))
        format.append(QLatin1Char('?'));
    // Splitting at the escaped question marks first keeps them apart from the placeholders. The
    // value goes in afterwards, so question marks inside the value itself are left as they are.
    QStringList pieces = format.split(QStringLiteral("\\?"));
    for (QString &piece : pieces)
        piece.replace(QLatin1Char('?'), value);
    const QString formatted = pieces.join(QLatin1Char('?'));
    if (fieldMapping.overwriteBehaviour() == FieldMapping::Append && !current.isEmpty())
        return current + separator + formatted;
    return formatted;
}

void loadValue(const AssetMetaData &record, FieldMapping &fieldMapping)
{
    // Cleared first, so that a field without a case below, or a custom field without a name, comes
    // out with no sample instead of one left from an earlier record.
    fieldMapping.clearSampleValue();
    QVariant value;
    switch (fieldMapping.fixedField()) {
    case Search::NO_FIELD: {
        const QString name = fieldMapping.customField();
        qCDebug(lcLibrary) << "custom field name:" << name;
        if (name.isEmpty())
            return;
        value = record.asset.customData(name);
        qCDebug(lcLibrary) << "value" << name << value << value.toString();
        break;
    }
    case Search::CLIPNAME:
        value = record.clip.metaData().clipName();
        break;
    case Search::PROJECT:
        value = record.clip.capture().project();
        break;
    case Search::SCENE:
        value = record.clip.metaData().scene();
        break;
    case Search::TAKE:
        value = record.clip.metaData().take();
        break;
    case Search::TAPE:
        value = record.clip.capture().tape();
        break;
    case Search::COMMENTS:
        value = record.asset.comments();
        break;
    case Search::CAPTURED:
        value = record.clip.metaData().captured();
        break;
    default:
        return;
    }
    fieldMapping.setSampleValueAsVariant(value, true);
}

// The order matters: the current value is loaded first, because the Ignore test and the join under
// Append both read it from the sample. Under Overwrite nothing is loaded, as the old value plays
// no part. Each refusal returns before the record's fields are written.
bool storeValue(FieldMapping fieldMapping, QString value, AssetMetaData &record, bool strict)
{
    qCDebug(lcLibrary) << "storeValue() field:" << fieldMapping.match() << "value:" << value;
    if (fieldMapping.overwriteBehaviour() != FieldMapping::Overwrite)
        loadValue(record, fieldMapping);
    if (fieldMapping.overwriteBehaviour() == FieldMapping::Ignore && !fieldMapping.sampleValueAsString().isEmpty()) {
        qCDebug(lcLibrary) << "storeValue ignoring value" << value
                           << "Current value:" << fieldMapping.sampleValueAsString();
        record.warnings.append(QObject::tr("Ignoring new value %1 for field %2.\nIf this value is required then "
                                           "change 'Overwrite Behavior' in the Metadata Mapping")
                                   .arg(value, fieldName(fieldMapping)));
        // A value dropped under Ignore counts as handled; the caller learns of it from the
        // warning, not from the result.
        return true;
    }
    // Only text can be joined. Without strict the value goes on, and formatValue hands it back
    // unchanged for a non-string type, so nothing is appended to it.
    if (fieldMapping.overwriteBehaviour() == FieldMapping::Append && strict
        && fieldMapping.type() != QMetaType::QString) {
        qCDebug(lcLibrary) << "AssetIO::storeValue - append for non string type field mapping" << fieldMapping.match();
        return false;
    }
    // formatValue still needs the current text in the sample, so the new text may replace it only
    // after this call.
    value = formatValue(value, fieldMapping);
    fieldMapping.setSampleValueAsString(value, false);

    switch (fieldMapping.fixedField()) {
    case Search::NO_FIELD: {
        const QString name = fieldMapping.customField();
        if (name.isEmpty())
            return false;
        // The mapping converts the text to its own type; an invalid variant means the text did not
        // convert, and the record keeps its value.
        const QVariant typed = fieldMapping.sampleValueAsVariant();
        if (!typed.isValid())
            return false;
        setCustomValue(record, name, typed);
        qCDebug(lcLibrary) << "storeValue - stored value" << typed << " in " << name;
        return true;
    }
    case Search::CLIPNAME:
        record.clip.metaData().setClipName(value);
        return true;
    case Search::PROJECT:
        record.clip.capture().setProject(value);
        return true;
    case Search::SCENE:
        record.clip.metaData().setScene(value);
        return true;
    case Search::TAKE:
        record.clip.metaData().setTake(value);
        return true;
    case Search::TAPE:
        record.clip.capture().setTape(value);
        return true;
    case Search::COMMENTS:
        record.asset.setComments(value);
        record.clip.assetData().setComments(value);
        return true;
    case Search::CAPTURED: {
        const QDateTime captured = fieldMapping.sampleValueAsVariant().toDateTime();
        if (!captured.isValid())
            return false;
        record.clip.metaData().setCaptured(captured);
        return true;
    }
    case Search::CLIP_START_TIME:
    case Search::CLIP_END_TIME: {
        // Text can only be read as a timecode at some frame rate. The rate of the clip's start
        // timecode is used, and the fixed one below stands in when the clip has none.
        Media::FrameRate rate = record.clip.timecodeStart().frameRate();
        if (rate.isNull())
            rate = Media::FrameRate(100, 1, false);
        const Media::Timecode timecode = TimecodeUtil::timecodeFromString(value, rate);
        if (!timecode.isValid())
            return false;
        if (fieldMapping.fixedField() == Search::CLIP_START_TIME)
            record.clip.metaData().setTimecodeIn(timecode);
        else
            record.clip.metaData().setTimecodeOut(timecode);
        return true;
    }
    default:
        return false;
    }
}

// Follows the same overwrite rules as storeValue, but the list skips formatValue: the string
// format is not applied, and under Append without strict the new list takes the place of the old
// one.
bool storeMultiValue(FieldMapping fieldMapping, QStringList values, AssetMetaData &record, bool strict)
{
    qCDebug(lcLibrary) << "storeMultiValue() field:" << fieldMapping.match() << "value:" << values;
    if (fieldMapping.overwriteBehaviour() != FieldMapping::Overwrite)
        loadValue(record, fieldMapping);
    // The variant is tested as well as the text, so that a current value with no text form, as a
    // list may be, still counts as present.
    if (fieldMapping.overwriteBehaviour() == FieldMapping::Ignore
        && (!fieldMapping.sampleValueAsString().isEmpty() || !fieldMapping.sampleValueAsVariant().isNull())) {
        qCDebug(lcLibrary) << "storeMultiValue ignoring value" << values
                           << "Current value:" << fieldMapping.sampleValueAsString();
        record.warnings.append(QObject::tr("Ignoring new values %1 for field %2.\nIf this value is required then "
                                           "change 'Overwrite Behavior' in the Metadata Mapping")
                                   .arg(values.join(QLatin1Char(',')), fieldName(fieldMapping)));
        return true;
    }
    if (fieldMapping.overwriteBehaviour() == FieldMapping::Append && strict
        && fieldMapping.type() != QMetaType::QString) {
        qCDebug(lcLibrary) << "AssetIO::storeMultiValue - append for non string type field mapping"
                           << fieldMapping.match();
        return false;
    }
    if (fieldMapping.fixedField() != Search::NO_FIELD) {
        qCDebug(lcLibrary) << "AssetIO::storeMultiValue - aonly supported for custom fields" << fieldMapping.match();
        return false;
    }
    const QString name = fieldMapping.customField();
    if (name.isEmpty())
        return false;
    setCustomValue(record, name, QVariant(values));
    return true;
}

// A temporary field mapping carries the value: loadValue fills its sample from the source and the
// store functions write it to the target. Overwrite is needed here, since any other behaviour
// would make them load the target's value over that sample.
void copyField(AssetMetaData &target, const AssetMetaData &source, Search::Field field, QString customField)
{
    qCDebug(lcLibrary) << "copy field:" << customField;
    FieldMapping fieldMapping;
    if (field == Search::NO_FIELD)
        fieldMapping.setCustomField(customField);
    else
        fieldMapping.setFixedField(field);
    fieldMapping.setOverwriteBehaviour(FieldMapping::Overwrite);
    loadValue(source, fieldMapping);
    if (!fieldMapping.sampleValueAsString().isEmpty())
        storeValue(fieldMapping, fieldMapping.sampleValueAsString(), target, true);
    const QVariant typed = fieldMapping.sampleValueAsVariant();
    qCDebug(lcLibrary) << typed;
    // A list may have no usable text, and storing it as text would lose its items. It is therefore
    // written as a list, over whatever the text store put there; storeMultiValue refuses this for
    // a fixed field.
    if (typed.userType() == QMetaType::QStringList)
        storeMultiValue(fieldMapping, typed.toStringList(), target, true);
}

void copyFieldsNotInMapping(AssetMetaData &target, const AssetMetaData &source, const Qorm::MetadataMapping &mapping)
{
    if (mapping.useDefaults()) {
        const QList<FieldMapping> &fieldMappings = mapping.fieldMappingList();
        // Runs one test over the field mappings. With a mapping for SCENE only, SCENE is skipped
        // below and the other five default fields are copied.
        const auto mapped = [&fieldMappings](const auto &test) {
            return std::any_of(fieldMappings.cbegin(), fieldMappings.cend(), test);
        };
        for (Search::Field field : defaultFields()) {
            if (!mapped([field](const FieldMapping &fieldMapping) { return fieldMapping.fixedField() == field; }))
                copyField(target, source, field, QString());
        }
        const QMap<QString, QVariant> custom = source.clip.assetData().customData();
        for (auto it = custom.constBegin(); it != custom.constEnd(); ++it) {
            const QString &name = it.key();
            if (!mapped([&name](const FieldMapping &fieldMapping) { return fieldMapping.customField() == name; }))
                copyField(target, source, Search::NO_FIELD, name);
        }
    }
    // What the source does not carry leaves the target's own: a mapping import must not drop an
    // asset's log entries, markers or path because the sidecar had none.
    if (!source.logEntries.isEmpty())
        target.logEntries = source.logEntries;
    if (!source.markers.isEmpty())
        target.markers = source.markers;
    if (!source.assetPath.isEmpty())
        target.assetPath = source.assetPath;
}

} // namespace AssetIO
