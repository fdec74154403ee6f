/*
 * Keeps a table of the known input properties, checks values against a property, and converts
 * properties to and from variant maps. The first lookup fills the table under a mutex and then
 * raises an atomic flag; later lookups see the flag and read without locking, which works because
 * nothing here changes the table afterwards. Table entries describe a setting, while the value a
 * user chose travels in m_value beside the base class's own fields. Both JSON directions let
 * Qorm::Property handle its fields first and then add or read the value.
 */
#include "records/ingestserver/SourceProperty.h"

#include "LibraryLogging.h"
#include "records/ingestserver/Enumerations.h"
#include "records/ingestserver/InputCheck.h"
#include "records/ingestserver/TimecodeSource.h"

#include <QHash>
#include <QMutex>
#include <QVariantMap>

#include <atomic>

namespace Ingest {

namespace {

const QString valueKey = QStringLiteral("value");

// The table is a function-local static, so it is constructed on the first call, whatever the order
// in which other static objects are set up.
QHash<QString, SourceProperty> &propertyTable()
{
    static QHash<QString, SourceProperty> table;
    return table;
}

// Set once the table is whole, so that later lookups read it without the lock.
std::atomic<bool> tableFilled {false};

// Maps each value's stored text to the text shown to users, such as "vitc" to "Embedded VITC".
// QVariantMap sorts by key, so the order of the list is lost, and two values with the same stored
// text would leave one entry, the later.
template<typename E, typename Text, typename UserText>
QVariantMap optionsOf(const QList<E> &values, Text text, UserText userText)
{
    QVariantMap options;
    for (E value : values)
        options.insert(text(value), userText(value));
    return options;
}

// The property comes in by value, so the description and visibility are set on a copy before it is
// stored. Inserting under a key already in the table replaces the earlier entry.
void add(SourceProperty property, const QString &description, bool visible = true)
{
    property.setDescription(description);
    property.setVisible(visible);
    propertyTable().insert(property.key(), property);
}

// Builds a Bool property that is off by default, with a key made of "input-checks-" and the
// check's own text. A change to inputCheckToString therefore changes the key under which lookups
// find it. The positions passed by fillTable run from 0 to 4 within the shared group.
void addInputCheck(InputCheck check, const QString &name, const QString &description, short position)
{
    SourceProperty property(
        name, QStringLiteral("input-checks-") + inputCheckToString(check), QVariant::Bool, false, QVariant());
    property.setGroup(QStringLiteral("Input checks"));
    property.setGroupLabel(QStringLiteral("Check for:"));
    property.setPosition(position);
    add(property, description);
}

// Runs with the mutex of initPropertyMapIfNecessary held. It must not call
// SourceProperty::property: the flag is still unset, so that call would try to take the same
// non-recursive mutex again and hang.
void fillTable()
{
    add(SourceProperty(QStringLiteral("RS422 port"), QStringLiteral("rs422-control"), QVariant::String,
            QStringLiteral("none"), optionsOf(allPorts(), rs422PortToString, rs422PortToUserString)),
        QStringLiteral("Select RS422 serial ports for VTR control"));
    add(SourceProperty(QStringLiteral("Audio source"), QStringLiteral("audio-source"), QVariant::String,
            QStringLiteral("AES/EBU"),
            optionsOf(QList<AudioSource> {AudioSourceNone, AudioSourceAIV, AudioSourceAESEBU}, audioSourceToString,
                audioSourceToUserString)),
        QStringLiteral("Digital audio streams available in current audio source"));
    add(SourceProperty(QStringLiteral("Frame synchronizer mode"), QStringLiteral("frame-sync-mode"), QVariant::String,
            QStringLiteral("frame-sync-disabled"),
            optionsOf(QList<FrameSyncMode> {FrameSyncDisabled, FrameSyncRepeat, FrameSyncResample},
                frameSyncModeToString, frameSyncModeToUserString)),
        QStringLiteral("Turns Frame synchronizer On/Off and selects mode"));
    // The null options variant means that isValidValue stops after the type test. The last
    // argument hides the property, which also has no description.
    add(SourceProperty(QStringLiteral("Recover dropped frames"), QStringLiteral("auto-recovery"), QVariant::Bool, false,
            QVariant()),
        QString(), false);
    add(SourceProperty(QStringLiteral("Transport control"), QStringLiteral("transport-control"), QVariant::Bool, false,
            QVariant()),
        QStringLiteral("Enables transport control of an external RS422 Sony Video Tape Recorder"));
    add(SourceProperty(QStringLiteral("Reset the channel if there is no video signal"),
            QStringLiteral("reset-if-no-video-signal"), QVariant::Bool, true, QVariant()),
        QStringLiteral("Enables Video card channel reset when no valid signal is found"));
    add(SourceProperty(
            QStringLiteral("Router control"), QStringLiteral("router-control"), QVariant::Bool, true, QVariant()),
        QString(), false);
    add(SourceProperty(QStringLiteral("Router output"), QStringLiteral("router-output"), QVariant::Int, -1, QVariant()),
        QString(), false);
    // LTC is not among these options. Its user text equals that of VITC, so adding it would show
    // "Embedded VITC" twice under two different keys.
    add(SourceProperty(QStringLiteral("Timecode source"), QStringLiteral("timecode-source"), QVariant::String,
            QStringLiteral("vitc"),
            optionsOf(QList<TimecodeSource> {TimecodeSourceVITC, TimecodeSourceRS422, TimecodeSourceExternal,
                          TimecodeSourceTimeOfDay},
                timecodeSourceToString, timecodeSourceToUserString)),
        QStringLiteral("Select valid timecode sources"));
    addInputCheck(InputCheckTimecodeBreak, QStringLiteral("Timecode breaks"),
        QStringLiteral("Enables Ingest chunk if timecode break is detected"), 0);
    addInputCheck(InputCheckTimecodeRepeat, QStringLiteral("Timecode repeats"),
        QStringLiteral("Enables Ingest to auto stop if repeats for 60 frames"), 1);
    addInputCheck(InputCheckSignalLoss, QStringLiteral("Loss of signal"),
        QStringLiteral("Enables Ingest to pause if input signal is lost and resume if input signal returns"), 2);
    addInputCheck(InputCheckCrossingMidnight, QStringLiteral("Timecode crossing midnight"),
        QStringLiteral("Enables Ingest to chunk if Midnight timecode detected (23:59:59:xx > 00:00:00:00)"), 3);
    addInputCheck(InputCheckFramerateChange, QStringLiteral("Framerate change"),
        QStringLiteral("Enables Ingest to stop if frame rate change is detected"), 4);
    add(SourceProperty(QStringLiteral("Audio level standard"), QStringLiteral("audio-level-standard"), QVariant::String,
            QStringLiteral("SMPTE"),
            optionsOf(allAudioLevelStandards(), audioLevelStandardToString, audioLevelStandardToUserString)),
        QStringLiteral("Audio standard used to for conversion of digital audio levels"));
}

} // namespace

// The default goes to the base class and is not copied into m_value, so a new property has a
// default but no chosen value.
SourceProperty::SourceProperty(
    const QString &name, const QString &key, QVariant::Type type, QVariant defaultValue, const QVariant &options)
    : Qorm::Property(name, key, type, std::move(defaultValue), options)
{
}

void SourceProperty::initPropertyMapIfNecessary()
{
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    // Checked again under the lock: two threads can both see the flag unset and arrive here, and
    // the second must find the table full and leave it alone. Refilling would disturb readers that
    // already use it without the lock.
    if (propertyTable().isEmpty()) {
        fillTable();
        // The release store comes after the last insert and pairs with the acquire load in
        // property(), so a thread that sees true also sees the whole table.
        tableFilled.store(true, std::memory_order_release);
    }
}

const SourceProperty &SourceProperty::property(const QString &key)
{
    if (!tableFilled.load(std::memory_order_acquire))
        initPropertyMapIfNecessary();
    // The const reference selects the const view of the hash, so the lookup does not detach or
    // insert. The reference returned to the caller points into the table and stays usable because
    // the table is not altered after filling.
    const QHash<QString, SourceProperty> &table = propertyTable();
    const auto found = table.constFind(key);
    if (found != table.constEnd())
        return *found;
    qCWarning(lcLibrary).noquote() << "No such source property: " + key;
    // An unknown key still needs something to refer to, so one static empty property is shared by
    // such lookups. Callers can tell it apart with isValid(), as its key is empty.
    static const SourceProperty none;
    return none;
}

// Tests run from presence to type to options, and the first failure writes the error. The value
// itself is not converted or stored.
bool SourceProperty::isValidValue(const QVariant &value, QString &error) const
{
    if (!value.isValid()) {
        error = QStringLiteral("Value is not present, key: %1").arg(key());
        return false;
    }
    const int expected = int(valueType());
    if (value.userType() != expected) {
        const QString expectedName = QString::fromLatin1(QVariant::typeToName(expected));
        // canConvert compares types, not content. For "router-output", an Int, a string is
        // therefore accepted with a warning whatever its text, while a type with no conversion to
        // Int is refused.
        if (!value.canConvert(expected)) {
            error = QStringLiteral("Invalid value type: '%1', key: '%2', expected type: '%3'")
                        .arg(QString::fromLatin1(value.typeName()), key(), expectedName);
            return false;
        }
        qCWarning(lcLibrary).noquote() << QStringLiteral(
            "SourceProperty::isValidValue - key: '%1', accept value type: '%2', excepted: '%3'")
                                              .arg(key(), QString::fromLatin1(value.typeName()), expectedName);
    }
    if (options().isNull())
        return true;
    // The comparison is by text and case-sensitive: where an option reads "vitc", the value "VITC"
    // fails. The error lists the permitted texts, joined by commas.
    const QStringList texts = optionStrings();
    if (texts.contains(value.toString()))
        return true;
    error = QStringLiteral("Invalid value: %1, key: %2, options: %3")
                .arg(value.toString(), key(), texts.join(QLatin1Char(',')));
    return false;
}

QVariant SourceProperty::toJSON(int flags) const
{
    // The value is inserted after the base class has built its map, so it wins if the base ever
    // writes the same key.
    QVariantMap map = Qorm::Property::toJSON(flags).toMap();
    map.insert(valueKey, m_value.isPresent() ? m_value.value() : QVariant());
    return map;
}

bool SourceProperty::fromJSON(const QVariant &value)
{
    const bool read = Qorm::Property::fromJSON(value);
    // If the base class fails to read, m_value keeps what it held. After a successful read a
    // missing "value" key still sets an invalid variant, so a property written without a value
    // does not come back in exactly the same state.
    if (read)
        m_value.set(value.toMap().value(valueKey));
    return read;
}

bool SourceProperty::operator==(const SourceProperty &other) const
{
    // The values are compared separately because toJSON writes an unset value and a set but
    // invalid one alike.
    return toJSON(0) == other.toJSON(0) && m_value == other.m_value;
}

QVariantList sourcePropertiesToJSON(const QList<SourceProperty> &properties)
{
    QVariantList list;
    list.reserve(properties.size());
    for (const SourceProperty &property : properties)
        list.append(property.toJSON(0));
    return list;
}

QList<SourceProperty> sourcePropertiesFromJSON(const QVariant &value)
{
    QList<SourceProperty> properties;
    const auto read = [&properties](const QVariant &element) {
        SourceProperty property;
        if (property.fromJSON(element))
            properties.append(property);
    };
    // Only a QVariantList is split into elements; an empty one gives no properties. A null variant
    // takes the other branch and is read as a single property, so callers have to test for a
    // missing key themselves.
    if (value.userType() == QMetaType::QVariantList) {
        const QVariantList elements = value.toList();
        for (const QVariant &element : elements)
            read(element);
    } else {
        read(value);
    }
    return properties;
}

} // namespace Ingest
