/*
 * Moves typed fields between records and JSON maps, with one overload per field type so that a
 * record names only the key and the field. The read overloads differ just in the conversion they
 * hand to readWith. The writeIfSet overloads share insertUnlessEmpty, except the one for
 * addresses, as QHostAddress has isNull but no isEmpty.
 */
#include "services/consul/Fields.h"

#include <QHostAddress>

namespace Consul {
namespace Fields {

namespace {
// Tells an absent key from a null value: without the key an int field keeps its old number, while
// a key holding null sets it to 0.
template<typename T, typename Convert>
void readWith(const QVariantMap &map, const QString &key, T &field, Convert convert)
{
    const auto it = map.constFind(key);
    if (it != map.constEnd())
        field = convert(*it);
}

template<typename T>
void insertUnlessEmpty(QVariantMap &map, const QString &key, const T &value)
{
    if (!value.isEmpty())
        map.insert(key, value);
}
} // namespace

void read(const QVariantMap &map, const QString &key, QString &field)
{
    readWith(map, key, field, [](const QVariant &value) { return value.toString(); });
}

void read(const QVariantMap &map, const QString &key, QStringList &field)
{
    // A single text converts to a list of one element, so a lone string is accepted where a list
    // is usual.
    readWith(map, key, field, [](const QVariant &value) { return value.toStringList(); });
}

void read(const QVariantMap &map, const QString &key, QVariantList &field)
{
    readWith(map, key, field, [](const QVariant &value) { return value.toList(); });
}

void read(const QVariantMap &map, const QString &key, QVariantMap &field)
{
    readWith(map, key, field, [](const QVariant &value) { return value.toMap(); });
}

void read(const QVariantMap &map, const QString &key, int &field)
{
    // Text holding a number is converted, "12" to 12; text that is no number gives 0.
    readWith(map, key, field, [](const QVariant &value) { return value.toInt(); });
}

void read(const QVariantMap &map, const QString &key, bool &field)
{
    // For a text, Qt takes empty, "0" and "false" as false and other texts as true.
    readWith(map, key, field, [](const QVariant &value) { return value.toBool(); });
}

void read(const QVariantMap &map, const QString &key, QHostAddress &field)
{
    readWith(map, key, field, [](const QVariant &value) { return QHostAddress(value.toString()); });
}

void writeIfSet(QVariantMap &map, const QString &key, const QString &value)
{
    insertUnlessEmpty(map, key, value);
}

void writeIfSet(QVariantMap &map, const QString &key, const QStringList &value)
{
    insertUnlessEmpty(map, key, value);
}

void writeIfSet(QVariantMap &map, const QString &key, const QVariantList &value)
{
    insertUnlessEmpty(map, key, value);
}

void writeIfSet(QVariantMap &map, const QString &key, const QVariantMap &value)
{
    insertUnlessEmpty(map, key, value);
}

void writeIfSet(QVariantMap &map, const QString &key, const QHostAddress &value)
{
    if (!value.isNull())
        map.insert(key, value.toString());
}

QString seconds(int value)
{
    // Larger units are not used: 90 gives "90s" and 0 gives "0s".
    return QStringLiteral("%1s").arg(value);
}

} // namespace Fields
} // namespace Consul
