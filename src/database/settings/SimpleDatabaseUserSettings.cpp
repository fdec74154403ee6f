/*
 * Stores and fetches a single setting with statements run on the spot, keeping no copy of the
 * value. Writing and reading both turn the user and key texts into ids first, then address the row
 * by that pair. The ids come from the process-wide cache in SettingsIds, so repeated calls need no
 * further id look-ups.
 */
#include "database/settings/SimpleDatabaseUserSettings.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/settings/SettingValue.h"
#include "database/settings/SettingsIds.h"

#include <QDebug>

namespace Qorm::SimpleDatabaseUserSettings {

namespace {

const QString gSettings = QStringLiteral("settings");

// Both ids, or false when either is missing: no statement runs with an id of -1.
bool ids(const QString &user, const QString &key, int &userId, int &keyId)
{
    // Both look-ups insert a missing row, so even a get for an unknown user or key can add to the
    // id tables. The key is looked up even when the user's id failed.
    userId = settingsUserID(user);
    keyId = settingsKeyID(key);
    return Database::Util::isValidDatabaseID(userId) && Database::Util::isValidDatabaseID(keyId);
}

} // namespace

bool set(const QString &user, const QString &key, const QVariant &value)
{
    int userId = -1;
    int keyId = -1;
    if (!ids(user, key, userId, keyId)) {
        qCWarning(lcLibrary) << "SimpleDatabaseUserSettings::set: no id for user or key" << user << key;
        return false;
    }
    const QByteArray data = qVariantToData(value);
    const int valueId = querySingleInt(
        QStringLiteral("SELECT value_id FROM settings.settings_values WHERE( user_id=? AND key_id=? )"), gSettings,
        {userId, keyId});
    // -1 stands for no row yet and leads to the insert; any other number, say 7, is the value_id
    // to update.
    if (valueId == -1) {
        if (Database::Util::executeInsertQuery(
                QStringLiteral(
                    "INSERT INTO settings.settings_values ( user_id, key_id, setting_value ) VALUES( ?, ?, ? )"),
                gSettings, {userId, keyId, data}))
            return true;
        qCWarning(lcLibrary) << "SimpleDatabaseUserSettings::set: Insert error";
        return false;
    }
    // Only UpdateFailed counts as failure; any other result returns true.
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE settings.settings_values SET setting_value=? WHERE( value_id=? )"), gSettings,
            {data, valueId})
        != Database::Util::UpdateFailed)
        return true;
    qCWarning(lcLibrary) << "SimpleDatabaseUserSettings::set: Update error";
    return false;
}

QVariant get(const QString &user, const QString &key)
{
    int userId = -1;
    int keyId = -1;
    if (!ids(user, key, userId, keyId))
        return QVariant();
    const QByteArray data = querySingleByteArray(
        QStringLiteral("SELECT setting_value FROM settings.settings_values WHERE( user_id=? AND key_id=? )"), gSettings,
        {userId, keyId});
    // Empty data skips the decoder and its warning.
    return data.isEmpty() ? QVariant() : dataToQVariant(data);
}

} // namespace Qorm::SimpleDatabaseUserSettings
