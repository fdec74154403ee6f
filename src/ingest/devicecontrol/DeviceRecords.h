#pragma once

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace DeviceControl {

enum DeviceKind : int {
    UnknownKind = 0,
    Router = 1,
};

enum DeviceMakeModel : int {
    UnknownMakeModel = 0,
    Dummy = 1,
    EvertzEQX16 = 2,
    EvertzMagnum = 3,
};

enum DeviceProtocol : int {
    UnknownProtocol = 0,
    Quartz = 1,
};

// The texts that travel in JSON. A value outside the table writes the unknown text; the readers
// are exact and case-sensitive, and any other text (the unknown texts too) reads as 0.
QString deviceKindToString(const DeviceKind &kind);
QString deviceMakeModelToString(const DeviceMakeModel &makeModel);
QString deviceProtocolToString(const DeviceProtocol &protocol);
DeviceKind deviceKindFromString(const QString &text);
DeviceMakeModel deviceMakeModelFromString(const QString &text);
DeviceProtocol deviceProtocolFromString(const QString &text);

// A device the service drives.
class Device
{
public:
    Device() = default;

    QUuid uniqueId() const { return m_uniqueId; }
    void setUniqueId(const QUuid &id) { m_uniqueId = id; }
    DeviceKind kind() const { return m_kind; }
    void setKind(DeviceKind kind) { m_kind = kind; }
    DeviceMakeModel makeModel() const { return m_makeModel; }
    void setMakeModel(DeviceMakeModel makeModel) { m_makeModel = makeModel; }
    int inputs() const { return m_inputs; }
    void setInputs(int inputs) { m_inputs = inputs; }
    int outputs() const { return m_outputs; }
    void setOutputs(int outputs) { m_outputs = outputs; }
    int levels() const { return m_levels; }
    void setLevels(int levels) { m_levels = levels; }
    DeviceProtocol protocol() const { return m_protocol; }
    void setProtocol(DeviceProtocol protocol) { m_protocol = protocol; }

    bool isValid() const { return !m_uniqueId.isNull(); }
    QVariant toJSON() const;
    // Every key is read; an absent one gives an empty value. Always true.
    bool fromJSON(const QVariant &value);
    void clearDirty() { }

private:
    QUuid m_uniqueId;
    DeviceKind m_kind = UnknownKind;
    DeviceMakeModel m_makeModel = UnknownMakeModel;
    int m_inputs = 0;
    int m_outputs = 0;
    int m_levels = 0;
    DeviceProtocol m_protocol = UnknownProtocol;
};

// One input of a router. The capture configuration keeps the chosen ones in the settings store.
class DeviceInput
{
public:
    DeviceInput() = default;
    DeviceInput(const QString &mnemonic, int inputId)
        : m_mnemonic(mnemonic)
        , m_inputId(inputId)
    {
    }

    QString mnemonic() const { return m_mnemonic; }
    void setMnemonic(const QString &mnemonic) { m_mnemonic = mnemonic; }
    int inputId() const { return m_inputId; }
    void setInputId(int id) { m_inputId = id; }

    bool isValid() const { return m_inputId != -1; }
    QVariant toJSON() const;
    // Input 0 is a real input that would be routed, so an absent "input_id" reads as -1 (none).
    bool fromJSON(const QVariant &value);
    void clearDirty() { }

    bool operator==(const DeviceInput &other) const
    {
        return m_inputId == other.m_inputId && m_mnemonic == other.m_mnemonic;
    }

private:
    QString m_mnemonic;
    int m_inputId = -1;
};

// One level of a router (video, audio channels and so on).
class DeviceLevel
{
public:
    DeviceLevel() = default;

    QString level() const { return m_level; }
    void setLevel(const QString &level) { m_level = level; }
    QString mnemonic() const { return m_mnemonic; }
    void setMnemonic(const QString &mnemonic) { m_mnemonic = mnemonic; }

    bool isValid() const { return !m_level.isEmpty(); }
    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);
    void clearDirty() { }

private:
    QString m_level;
    QString m_mnemonic;
};

// An input routed to an output, on the levels named (all when empty).
class DeviceCrosspoint
{
public:
    DeviceCrosspoint() = default;
    DeviceCrosspoint(int outputId, int inputId, const QString &levels = QString())
        : m_outputId(outputId)
        , m_inputId(inputId)
        , m_levels(levels)
    {
    }

    int outputId() const { return m_outputId; }
    void setOutputId(int id) { m_outputId = id; }
    int inputId() const { return m_inputId; }
    void setInputId(int id) { m_inputId = id; }
    QString levels() const { return m_levels; }
    void setLevels(const QString &levels) { m_levels = levels; }

    bool isValid() const { return m_outputId != -1 && m_inputId != -1; }
    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);
    void clearDirty() { }
    // "{ input -> output levels }", the levels left out when empty.
    QString toString() const;

private:
    int m_outputId = -1;
    int m_inputId = -1;
    QString m_levels;
};

// "[ " and the crosspoints' texts separated by blanks, then " ]".
QString crosppointsListToString(const QList<DeviceCrosspoint> &crosspoints);

// The settings store keeps chosen inputs in this form: the id as qint32, then the mnemonic.
QDataStream &operator<<(QDataStream &stream, const DeviceInput &input);
QDataStream &operator>>(QDataStream &stream, DeviceInput &input);

} // namespace DeviceControl

Q_DECLARE_METATYPE(DeviceControl::DeviceInput)
