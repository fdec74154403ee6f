#pragma once

#include "media/core/Timecode.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

class QColor;
class QDebug;

namespace Qorm {

// The base of every JSON value record. A record is a plain copyable value that remembers
// which of its fields changed since its owner last stored it: setters mark field numbers
// (each record numbers its own fields in an enumeration named after it, and the database
// layer maps those numbers to columns, so they never change), custom fields are marked by
// name. toJSON writes every field, or with DirtyOnly only the marked ones, so an update
// sends just what changed; whoever stored the record clears the marks.
//
// The static conversions turn single values into their JSON form and back under one null
// convention. A null value inside a record's map is either an empty QVariant or nullValue()
// (a QVariant holding the null QJsonValue); the JSON writer turns both into JSON null, and
// isNullValue() recognises both, as well as the null the JSON reader makes.
class SystemData
{
public:
    // The flag bits of toJSON, one set for the whole system. Each record tests only the bits
    // that concern it and ignores the rest; 0 writes every field.
    enum JSONFlag {
        DirtyOnly = 0x1,
        NoAsset = 0x2,
        NoFile = 0x4,
        DisplayText = 0x8,
        NoOriginSite = 0x10,
        NoCustomTypes = 0x20,
        MaskPasswords = 0x40,
        ItemsCount = 0x80,
        MxfData = 0x100,
        UserNames = 0x200,
        UserEntries = 0x400,
        InheritedUsers = 0x800,
        Groups = 0x1000,
        Summary = 0x2000
    };

    SystemData() = default;
    SystemData(const SystemData &) = default;
    SystemData &operator=(const SystemData &) = default;
    virtual ~SystemData();

    // A QVariant holding a QVariantMap.
    virtual QVariant toJSON(int flags) const = 0;
    // Takes what the JSON reader made of an object; absent keys leave their fields alone
    // unless the record says otherwise.
    virtual bool fromJSON(const QVariant &value) = 0;

    void markDirty(int field)
    {
        if (isBitField(field))
            m_dirtyBits |= fieldBit(field);
        else
            m_dirty.insert(field);
    }
    void markDirty(const QString &customField) { m_dirtyCustomFields.insert(customField); }
    // Marks them all; records read in bulk share one set this way.
    void markDirtyCustomFields(const QSet<QString> &customFields)
    {
        if (m_dirtyCustomFields.isEmpty())
            m_dirtyCustomFields = customFields;
        else
            m_dirtyCustomFields.unite(customFields);
    }
    void clearDirty(int field)
    {
        if (isBitField(field))
            m_dirtyBits &= ~fieldBit(field);
        else
            m_dirty.remove(field);
    }
    void clearDirty(const QString &customField) { m_dirtyCustomFields.remove(customField); }
    // Clears both sets here and in the records held inside (innerClearDirty).
    void clearDirty();
    bool isDirty() const { return m_dirtyBits != 0 || !m_dirty.isEmpty() || !m_dirtyCustomFields.isEmpty(); }
    bool isDirty(int field) const
    {
        return isBitField(field) ? (m_dirtyBits & fieldBit(field)) != 0 : m_dirty.contains(field);
    }
    QSet<int> dirty() const;
    QSet<QString> dirtyCustomFields() const { return m_dirtyCustomFields; }
    bool hasDirtyCustomFields() const { return !m_dirtyCustomFields.isEmpty(); }

    // Whether the flags ask for the dirty-only form.
    static bool dirtyOnly(int flags) { return (flags & DirtyOnly) != 0; }
    // The usual rule of a key: in the dirty-only form it is written when its field is marked,
    // in the full form when wantedInFullForm holds (a field that is not empty, as a rule).
    bool writesField(int flags, int field, bool wantedInFullForm = true) const
    {
        return dirtyOnly(flags) ? isDirty(field) : wantedInFullForm;
    }

    // The JSON null value: a QVariant holding the null QJsonValue.
    static QVariant nullValue();
    // An empty QVariant, the JSON null value, or the null the JSON reader makes.
    static bool isNullValue(const QVariant &value);

    // The number when it is above 0, else an empty variant.
    static QVariant toIntOrNull(int value);
    // The UUID's text without braces, else an empty variant.
    static QVariant toStrippedStringOrNull(const QUuid &uuid);
    // The timecode's text in the format, else (null timecode) an empty variant.
    static QVariant toStringOrNull(const Media::Timecode &timecode, Media::Timecode::Format format);
    // The text, else (no characters) an empty variant.
    static QVariant toStringOrNull(const QString &text);
    // "#rrggbb", else (invalid colour) the JSON null value: the name of an invalid colour would
    // read back as black.
    static QVariant colorToStringOrNull(const QColor &color);
    // Records' timecodes travel as text with their rate (10:00:00:00:25/1), a null one as null.
    static QVariant timecodeToJSON(const Media::Timecode &timecode);
    // The rate comes from the text; text that does not parse gives the null timecode.
    static Media::Timecode timecodeFromJSON(const QVariant &value);
    // UTC, ISO 8601 with whole seconds and "Z"; the JSON null value when invalid.
    static QVariant dateToStringOrNull(const QDateTime &dateTime);
    // UTC, ISO 8601 with three digits of milliseconds and "Z"; an empty variant when invalid.
    static QVariant dateWithMsToStringOrNull(const QDateTime &dateTime);
    // Parses ISO 8601 text. Empty text gives an invalid date-time with success; text that does
    // not parse gives an invalid one, a debug message and no success.
    static QDateTime dateFromString(const QString &text, bool *ok = nullptr);
    static QDateTime dateWithMsFromString(const QString &text, bool *ok = nullptr);
    // Reads the text as dateFromString does and stores the result only when that succeeds (a
    // valid date, or empty text for none); returns whether it did.
    static bool dateFromStringInto(const QString &text, QDateTime &date);
    // The integer under the key; -1 when the key is absent or its value is no integer.
    static int fromMapOrNUll(const QMap<QString, QVariant> &map, const QString &key);
    // The same date, time zone and time of day with 0 milliseconds.
    static QDateTime stripMilliseconds(const QDateTime &dateTime);

    // The text forms of typed values (dates, times, URLs, rectangles, colours, cron schedules)
    // and back, in place; the given type decides, not the value's own. Never fail.
    static bool variantToJSONFriendly(QVariant::Type type, QVariant &value);
    static bool variantToJSONFriendly(QVariant &value);
    static bool variantFromJSONFriendly(QVariant::Type type, QVariant &value);
    // The type of Cron::Config, registered under that name on first use.
    static QVariant::Type cronConfigType();

protected:
    // Clears the marks of the records held inside this one; nothing by default.
    virtual void innerClearDirty();

    // The usual setter: stores a changed value and marks its field; true when it changed.
    template<typename T>
    bool setField(T &field, const T &value, int number)
    {
        if (field == value)
            return false;
        field = value;
        markDirty(number);
        return true;
    }

    // A constructor's setter: stores the value and marks its field whatever the member held.
    template<typename T>
    void assignField(T &field, const T &value, int number)
    {
        field = value;
        markDirty(number);
    }

    // The usual reading of a key: when the map holds it, hands its value to assign and marks
    // the field (a negative field marks nothing). Returns whether the key was there.
    template<typename Assign>
    bool readField(const QMap<QString, QVariant> &map, const QString &key, int field, Assign assign)
    {
        const auto it = map.constFind(key);
        if (it == map.constEnd())
            return false;
        assign(it.value());
        if (field >= 0)
            markDirty(field);
        return true;
    }

private:
    // The field numbers records use are small: their marks are bits, held without a set of
    // their own in every record; any other number goes to the set.
    static bool isBitField(int field) { return field >= 0 && field < 64; }
    static quint64 fieldBit(int field) { return quint64(1) << field; }

    quint64 m_dirtyBits = 0;
    QSet<int> m_dirty;
    QSet<QString> m_dirtyCustomFields;
};

// Empty, or "null" or "nan" in any letter case, or holding "undefined" in any letter case:
// the texts other programs write for a missing value.
bool isEmptyStringOrEquivalent(const QString &text);

// Converts in place with the framework's variant conversion; false with a warning when the
// value has no conversion (left unchanged) or this value does not convert (left as the null
// value of the type).
bool convertToType(QVariant &value, QVariant::Type type);

// Each entry on a line of its own: a tab, the key, " : " and the value, for debug output of
// property maps.
QDebug operator<<(QDebug debug, const QMap<QString, QVariant> &map);

} // namespace Qorm
