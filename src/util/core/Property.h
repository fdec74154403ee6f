#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class QDateTime;
class QStringList;
class QUuid;

// Helpers for property maps: variants holding a QMap<QString, QVariant>, as read from JSON objects.
namespace Property {

using Map = QMap<QString, QVariant>;
using Callback = std::function<void()>;

// True when the variant holds a map that has the key.
bool hasValue(const QString &key, const QVariant &variant);
// When the variant holds a map, drops the key from it; any other variant is left alone.
void removeValue(const QString &key, QVariant &variant);

// Each reads one field: an absent key is acceptable unless required. On success the target is
// replaced and the callback (if any) is called; on failure the target keeps its value.
bool convertValueToInt(
    const Map &map, const QString &key, int &target, bool required, const Callback &callback = Callback());
bool convertValueToUInt(
    const Map &map, const QString &key, unsigned int &target, bool required, const Callback &callback = Callback());
bool convertValueToFloat(
    const Map &map, const QString &key, float &target, bool required, const Callback &callback = Callback());
bool convertValueToQString(
    const Map &map, const QString &key, QString &target, bool required, const Callback &callback = Callback());
bool convertValueToQStringList(
    const Map &map, const QString &key, QStringList &target, bool required, const Callback &callback = Callback());
bool convertValueToQUuid(
    const Map &map, const QString &key, QUuid &target, bool required, const Callback &callback = Callback());
bool convertValueToQDateTime(
    const Map &map, const QString &key, QDateTime &target, bool required, const Callback &callback = Callback());

// What the typed readers share, for readers of further types (PropertyColor.h): take converts
// the value, stores it in its target when that works and says whether it did.
using Taker = std::function<bool(const QVariant &value)>;
bool convertValueWith(const Map &map, const QString &key, bool required, const Callback &callback, const Taker &take);

} // namespace Property
