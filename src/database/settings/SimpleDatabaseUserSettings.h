#pragma once

#include <QString>
#include <QVariant>

// One value of one user under one key, written and read at once in the settings database on
// the calling thread; the same rows and value form as the settings store.
namespace Qorm::SimpleDatabaseUserSettings {

// False when the value could not be stored.
bool set(const QString &user, const QString &key, const QVariant &value);
// The stored value, or an invalid value.
QVariant get(const QString &user, const QString &key);

} // namespace Qorm::SimpleDatabaseUserSettings
