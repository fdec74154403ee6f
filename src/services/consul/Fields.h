#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QHostAddress;

namespace Consul {

// Field helpers the Consul records share: JSON maps keyed by Consul's field names.
namespace Fields {

// Reading: a key the map lacks leaves the field as it is; a present key replaces it by the
// value's conversion.
void read(const QVariantMap &map, const QString &key, QString &field);
void read(const QVariantMap &map, const QString &key, QStringList &field);
void read(const QVariantMap &map, const QString &key, QVariantList &field);
void read(const QVariantMap &map, const QString &key, QVariantMap &field);
void read(const QVariantMap &map, const QString &key, int &field);
void read(const QVariantMap &map, const QString &key, bool &field);
// Parsed from the value's text; text that is no address gives a null address.
void read(const QVariantMap &map, const QString &key, QHostAddress &field);

// Writing: the key only when the field holds something (not empty; an address not null, as
// its text form).
void writeIfSet(QVariantMap &map, const QString &key, const QString &value);
void writeIfSet(QVariantMap &map, const QString &key, const QStringList &value);
void writeIfSet(QVariantMap &map, const QString &key, const QVariantList &value);
void writeIfSet(QVariantMap &map, const QString &key, const QVariantMap &value);
void writeIfSet(QVariantMap &map, const QString &key, const QHostAddress &value);

// A duration in Consul's form, such as "10s".
QString seconds(int value);

// Setters store a value only when it differs (lists and maps element by element).
template<typename T>
void assignIfDifferent(T &field, const T &value)
{
    if (field != value)
        field = value;
}

} // namespace Fields

} // namespace Consul
