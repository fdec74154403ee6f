/*
 * Converts devices, inputs, levels and crosspoints between C++ values and JSON variants, and their
 * enums to and from the texts used in JSON. Both directions share the key constants and name
 * tables below, so what toJSON writes is read back under the same spellings. The readers treat a
 * variant that is no map as an empty map and still report success, so telling a wrong reply apart
 * is left to the caller. Inputs also have a binary form, a pair of stream operators registered
 * with Qt's meta-type system at program start.
 */
#include "ingest/devicecontrol/DeviceRecords.h"

#include "util/uuid/Uuid.h"

#include <QStringList>
#include <QVariantMap>

namespace DeviceControl {

namespace {

const QString uniqueIdKey = QStringLiteral("unique_id");
const QString kindKey = QStringLiteral("kind");
const QString makeModelKey = QStringLiteral("make-model");
const QString inputsKey = QStringLiteral("inputs");
const QString outputsKey = QStringLiteral("outputs");
// Shared by two records with different types: a device's "levels" is a count, a crosspoint's is
// text.
const QString levelsKey = QStringLiteral("levels");
const QString protocolKey = QStringLiteral("protocol");
const QString mnemonicKey = QStringLiteral("mnemonic");
// An input spells its id with an underscore and a crosspoint with a hyphen. These are different
// JSON keys, so the constants cannot be merged.
const QString inputIdKey = QStringLiteral("input_id");
const QString levelKey = QStringLiteral("level");
const QString crosspointOutputKey = QStringLiteral("output-id");
const QString crosspointInputKey = QStringLiteral("input-id");

// Runs during static initialization, so a QVariant holding a DeviceInput can be streamed without a
// set-up call. Qt saves such a variant under the registered type name, so changing the string
// makes values stored earlier unreadable.
const int deviceInputMetaTypeId = [] {
    const int id = qRegisterMetaType<DeviceInput>("DeviceControl::DeviceInput");
    qRegisterMetaTypeStreamOperators<DeviceInput>("DeviceControl::DeviceInput");
    return id;
}();

struct Name
{
    int value;
    const char *text;
};

// In these tables the row for value 0 comes first, because textOf falls back to the first row and
// valueOf to 0. A new enum value needs a row, or it is written as the unknown text.
const Name kindNames[] = {{UnknownKind, "Unknown Kind"}, {Router, "Router"}};
const Name makeModelNames[] = {{UnknownMakeModel, "Unknown MakeModel"}, {Dummy, "Dummy"}, {EvertzEQX16, "Evertz EQX16"},
    {EvertzMagnum, "Evertz Magnum"}};
const Name protocolNames[] = {{UnknownProtocol, "Unknown Protocol"}, {Quartz, "Quartz"}};

template<size_t N>
QString textOf(const Name (&names)[N], int value)
{
    for (const Name &name : names) {
        if (name.value == value)
            return QString::fromLatin1(name.text);
    }
    return QString::fromLatin1(names[0].text);
}

// With kindNames, "Router" gives 1, while "router" matches no row and gives 0.
template<size_t N>
int valueOf(const Name (&names)[N], const QString &text)
{
    for (const Name &name : names) {
        if (text == QLatin1String(name.text))
            return name.value;
    }
    return 0;
}

} // namespace

QString deviceKindToString(const DeviceKind &kind)
{
    return textOf(kindNames, kind);
}

QString deviceMakeModelToString(const DeviceMakeModel &makeModel)
{
    return textOf(makeModelNames, makeModel);
}

QString deviceProtocolToString(const DeviceProtocol &protocol)
{
    return textOf(protocolNames, protocol);
}

DeviceKind deviceKindFromString(const QString &text)
{
    return DeviceKind(valueOf(kindNames, text));
}

DeviceMakeModel deviceMakeModelFromString(const QString &text)
{
    return DeviceMakeModel(valueOf(makeModelNames, text));
}

DeviceProtocol deviceProtocolFromString(const QString &text)
{
    return DeviceProtocol(valueOf(protocolNames, text));
}

QVariant Device::toJSON() const
{
    return QVariantMap {
        {uniqueIdKey, uuidToStrippedString(m_uniqueId)},
        {kindKey, deviceKindToString(m_kind)},
        {makeModelKey, deviceMakeModelToString(m_makeModel)},
        {inputsKey, m_inputs},
        {outputsKey, m_outputs},
        {levelsKey, m_levels},
        {protocolKey, deviceProtocolToString(m_protocol)},
    };
}

bool Device::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Text that is no UUID gives a null id, which makes isValid() false.
    m_uniqueId = QUuid(map.value(uniqueIdKey).toString());
    m_kind = deviceKindFromString(map.value(kindKey).toString());
    m_makeModel = deviceMakeModelFromString(map.value(makeModelKey).toString());
    m_inputs = map.value(inputsKey).toInt();
    m_outputs = map.value(outputsKey).toInt();
    m_levels = map.value(levelsKey).toInt();
    m_protocol = deviceProtocolFromString(map.value(protocolKey).toString());
    return true;
}

QVariant DeviceInput::toJSON() const
{
    return QVariantMap {{inputIdKey, m_inputId}, {mnemonicKey, m_mnemonic}};
}

bool DeviceInput::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_mnemonic = map.value(mnemonicKey).toString();
    // constFind tells a missing key from a stored 0; value().toInt() would give 0 for both.
    const auto id = map.constFind(inputIdKey);
    m_inputId = id == map.constEnd() ? -1 : id->toInt();
    return true;
}

QVariant DeviceLevel::toJSON() const
{
    return QVariantMap {{levelKey, m_level}, {mnemonicKey, m_mnemonic}};
}

bool DeviceLevel::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_level = map.value(levelKey).toString();
    m_mnemonic = map.value(mnemonicKey).toString();
    return true;
}

QVariant DeviceCrosspoint::toJSON() const
{
    return QVariantMap {{levelsKey, m_levels}, {crosspointInputKey, m_inputId}, {crosspointOutputKey, m_outputId}};
}

bool DeviceCrosspoint::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_outputId = map.value(crosspointOutputKey).toInt();
    m_inputId = map.value(crosspointInputKey).toInt();
    m_levels = map.value(levelsKey).toString();
    return true;
}

QString DeviceCrosspoint::toString() const
{
    // The levels go in with the last arg call, so a "%1" inside them is not taken for a
    // placeholder. Input 7 on output 3 gives "{ 7 -> 3 }", and with the levels "v" it gives "{ 7
    // -> 3 v }".
    if (!m_levels.isEmpty())
        return QStringLiteral("{ %1 -> %2 %3 }").arg(m_inputId).arg(m_outputId).arg(m_levels);
    return QStringLiteral("{ %1 -> %2 }").arg(m_inputId).arg(m_outputId);
}

QString crosppointsListToString(const QList<DeviceCrosspoint> &crosspoints)
{
    QStringList texts;
    for (const DeviceCrosspoint &crosspoint : crosspoints)
        texts << crosspoint.toString();
    // An empty list gives the brackets with two blanks between them.
    return QStringLiteral("[ ") + texts.join(QLatin1Char(' ')) + QStringLiteral(" ]");
}

QDataStream &operator<<(QDataStream &stream, const DeviceInput &input)
{
    Q_UNUSED(deviceInputMetaTypeId);
    return stream << qint32(input.inputId()) << input.mnemonic();
}

QDataStream &operator>>(QDataStream &stream, DeviceInput &input)
{
    // Both fields are read into locals first, so a truncated stream leaves the caller's input
    // unchanged instead of half filled. The order must match operator<<.
    qint32 id = -1;
    QString mnemonic;
    stream >> id >> mnemonic;
    if (stream.status() != QDataStream::Ok)
        return stream;
    input.setInputId(id);
    input.setMnemonic(mnemonic);
    return stream;
}

} // namespace DeviceControl
