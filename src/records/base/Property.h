#pragma once

#include "util/core/Maybe.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Qorm {

// The description of one typed setting, so that clients can present it and services exchange
// it as JSON: key, name, value type and default, allowed values with labels, grouping, units,
// presentation flags and optional limits. It holds no current value: the classes built on it
// add one and their own keys to its JSON map. Not a record of the record base: no dirty marks.
class Property
{
public:
    Property() = default;
    // An unsigned type gets the minimum 0.
    Property(
        const QString &name, const QString &key, QVariant::Type type, QVariant defaultValue, const QVariant &options);
    Property(const Property &) = default;
    Property &operator=(const Property &) = default;
    virtual ~Property();

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString key() const { return m_key; }
    QVariant::Type valueType() const { return m_valueType; }
    QVariant defaultValue() const { return m_defaultValue; }
    void setDefaultValue(const QVariant &value) { m_defaultValue = value; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString group() const { return m_group; }
    void setGroup(const QString &group) { m_group = group; }
    QString groupLabel() const { return m_groupLabel; }
    void setGroupLabel(const QString &label) { m_groupLabel = label; }
    short position() const { return m_position; }
    void setPosition(short position) { m_position = position; }
    QString units() const { return m_units; }
    void setUnits(const QString &units) { m_units = units; }

    bool isPassword() const { return m_password; }
    void setPassword(bool password) { m_password = password; }
    bool required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    Maybe<bool> readonly() const { return m_readonly; }
    void setReadonly(bool readonly) { m_readonly.set(readonly); }
    Maybe<bool> disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled.set(disabled); }
    Maybe<bool> writeOnce() const { return m_writeOnce; }
    void setWriteOnce(bool writeOnce) { m_writeOnce.set(writeOnce); }
    Maybe<int> minimum() const { return m_minimum; }
    void setMinimum(int minimum) { m_minimum.set(minimum); }
    Maybe<int> maximum() const { return m_maximum; }
    void setMaximum(int maximum) { m_maximum.set(maximum); }

    // Invalid options allow any value; a list names the allowed values (their own labels); a
    // map goes from value text to label.
    void setOptions(const QVariant &options) { m_options = options; }
    void setOptions(const QList<QVariant> &values) { m_options = values; }
    void setOptions(const QStringList &values) { m_options = values; }
    void setOptions(const QList<QVariant> &values, const QStringList &labels);
    // Lists of different lengths leave the options as they were, with warnings.
    void setOptions(const QStringList &values, const QStringList &labels);
    QVariant options() const { return m_options; }
    // The allowed values as texts; a map's keys in key order.
    QStringList optionStrings() const;
    // The labels in the same order.
    QStringList optionUserStrings() const;
    // A map's label of the value (empty when none), otherwise the value's own text.
    QString optionUserString(const QVariant &value) const;

    // Always "key"; with NoAsset (bit 2) nothing else. With MaskPasswords the default value of
    // a password property is written as "******".
    virtual QVariant toJSON(int flags) const;
    // Fills this property's fields from a map and leaves other keys alone; never fails.
    virtual bool fromJSON(const QVariant &value);

protected:
    // The value in its JSON form by the value type, masked for a password property when the
    // flags ask for it.
    QVariant valueToJSON(const QVariant &value, int flags) const;
    QVariant valueFromJSON(const QVariant &value) const;

private:
    QString m_name;
    QString m_key;
    QVariant::Type m_valueType = QVariant::Invalid;
    QVariant m_defaultValue;
    QVariant m_options;
    QString m_description;
    QString m_group;
    QString m_groupLabel;
    short m_position = -1;
    QString m_units;
    bool m_password = false;
    Maybe<bool> m_readonly;
    Maybe<bool> m_disabled;
    bool m_required = false;
    bool m_visible = true;
    Maybe<int> m_minimum;
    Maybe<int> m_maximum;
    Maybe<bool> m_writeOnce;
};

} // namespace Qorm
