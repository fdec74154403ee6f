#pragma once

#include <QString>

// The ids of settings roots (user names) and key texts in the "settings" schema, kept for the
// life of the process once known. Shared by the settings store and the per-user settings, from
// any thread.
namespace Qorm {

// The user's id, its row inserted when missing; -1 when neither works (nothing is cached).
int settingsUserID(const QString &user);
// The key text's id, its row inserted when missing; -1 when neither works.
int settingsKeyID(const QString &key);
// The key text of an id, from the cache or the table; empty when there is none.
QString settingsKeyText(int keyId);

// Forgets every id, for when the schema has been emptied underneath.
void forgetSettingsIds();

} // namespace Qorm
