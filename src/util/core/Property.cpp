/*
 * Reads typed values out of a variant map by key, and tests for or removes keys in variants that
 * hold a map. The convertValueTo functions differ only in the conversion they pass down:
 * convertValue wraps it so that it fills a temporary first, and convertValueWith does the lookup,
 * refuses unusable values, runs the conversion and then the callback. A true result therefore does
 * not prove that the target was set, since an optional key may be missing.
 */
#include "util/core/Property.h"
#include "LibraryLogging.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace Property {

namespace {

bool holdsMap(const QVariant &variant)
{
    return !variant.isNull() && variant.isValid() && variant.userType() == QMetaType::QVariantMap;
}

// The typed readers: convert turns the value into the target's type and says whether that
// worked; the target changes only when it did.
template<typename T, typename Convert>
bool convertValue(
    const Map &map, const QString &key, T &target, bool required, const Callback &callback, Convert convert)
{
    // Capturing by reference is fine here, as the taker runs before convertValueWith returns.
    return convertValueWith(map, key, required, callback, [&target, &convert](const QVariant &value) {
        T converted {};
        if (!convert(value, converted))
            return false;
        target = converted;
        return true;
    });
}

} // namespace

bool convertValueWith(const Map &map, const QString &key, bool required, const Callback &callback, const Taker &take)
{
    const auto it = map.constFind(key);
    // A missing optional key counts as success, but neither take nor the callback runs, so the
    // target keeps what it held.
    if (it == map.constEnd())
        return !required;

    // Qt 5.15 reads a JSON null as a valid std::nullptr_t variant; it is as unusable as no type.
    const QVariant &value = it.value();
    // A key that is present without a usable value fails even when it is not required.
    if (!value.isValid() || value.userType() == QMetaType::Nullptr) {
        qCDebug(lcLibrary) << "Could not convert type" << value.typeName();
        return false;
    }
    if (!take(value))
        return false;
    // Called only after take has succeeded, so the callback can already read the new target.
    if (callback)
        callback();
    return true;
}

bool hasValue(const QString &key, const QVariant &variant)
{
    return holdsMap(variant) && variant.toMap().contains(key);
}

void removeValue(const QString &key, QVariant &variant)
{
    if (!holdsMap(variant))
        return;
    // toMap() returns a copy, so the edited map has to be stored back into the variant.
    Map map = variant.toMap();
    map.remove(key);
    variant = QVariant(map);
}

bool convertValueToInt(const Map &map, const QString &key, int &target, bool required, const Callback &callback)
{
    return convertValue(map, key, target, required, callback, [](const QVariant &value, int &out) {
        bool ok = false;
        out = value.toInt(&ok);
        return ok;
    });
}

bool convertValueToUInt(
    const Map &map, const QString &key, unsigned int &target, bool required, const Callback &callback)
{
    return convertValue(map, key, target, required, callback, [](const QVariant &value, unsigned int &out) {
        bool ok = false;
        out = value.toUInt(&ok);
        return ok;
    });
}

bool convertValueToFloat(const Map &map, const QString &key, float &target, bool required, const Callback &callback)
{
    return convertValue(map, key, target, required, callback, [](const QVariant &value, float &out) {
        bool ok = false;
        out = value.toFloat(&ok);
        return ok;
    });
}

bool convertValueToQString(const Map &map, const QString &key, QString &target, bool required, const Callback &callback)
{
    return convertValue(map, key, target, required, callback, [](const QVariant &value, QString &out) {
        out = value.toString();
        // Only a null string fails; one that is empty but not null is accepted.
        return !out.isNull();
    });
}

bool convertValueToQStringList(
    const Map &map, const QString &key, QStringList &target, bool required, const Callback &callback)
{
    return convertValue(map, key, target, required, callback, [](const QVariant &value, QStringList &out) {
        out = value.toStringList();
        // One non-null entry is enough, and null ones beside it are kept; an empty list fails,
        // because any_of finds nothing in it.
        return std::any_of(out.cbegin(), out.cend(), [](const QString &entry) { return !entry.isNull(); });
    });
}

bool convertValueToQUuid(const Map &map, const QString &key, QUuid &target, bool required, const Callback &callback)
{
    return convertValue(map, key, target, required, callback, [](const QVariant &value, QUuid &out) {
        out = QUuid(value.toString());
        // Text that does not parse gives a null QUuid, which is how the failure shows.
        return !out.isNull();
    });
}

bool convertValueToQDateTime(
    const Map &map, const QString &key, QDateTime &target, bool required, const Callback &callback)
{
    return convertValue(map, key, target, required, callback, [](const QVariant &value, QDateTime &out) {
        out = QDateTime::fromString(value.toString(), Qt::ISODate);
        return out.isValid();
    });
}

} // namespace Property
