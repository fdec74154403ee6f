/*
 * Describes a partial change to a number of named users or groups and applies it to one record at
 * a time. Each simple field is optional, and rights are kept as on or off switches per member, so
 * what the patch does not mention stays untouched in the record. The JSON form follows the same
 * idea: a missing key means "leave alone". Changes go through the record's setters, which lets the
 * record track them, and the user variant differs only in the key that holds the names.
 */
#include "records/users/UserDataPatch.h"
#include "LibraryLogging.h"

#include "records/users/UserAndGroupData.h"

#include <QDebug>

namespace Qorm {

namespace {

// The shared keys are spelled as in the user and group records but are separate constants, so a
// change there does not reach this place.
const QString namesKey = QStringLiteral("names");
const QString fullnameKey = QStringLiteral("fullname");
const QString emailKey = QStringLiteral("email");
const QString statusKey = QStringLiteral("status");
const QString suspendedKey = QStringLiteral("is_suspended");
const QString administratorKey = QStringLiteral("is_administrator");
const QString featuresKey = QStringLiteral("features");
const QString applicationsKey = QStringLiteral("applications");
const QString usersKey = QStringLiteral("users");

// Keeps "not part of the patch" apart from "set to empty": a present empty text is written, an
// absent one gets no key.
template<typename T>
void writePresent(QVariantMap &map, const QString &key, const Maybe<T> &value)
{
    if (value.isPresent())
        map.insert(key, value.value());
}

// One template serves features and applications; the function passed in supplies the texts. A
// switch that is off is written as false, not left out.
template<typename Member>
QVariantMap switchesToJSON(const QMap<Member, bool> &switches, QString (*name)(Member))
{
    QVariantMap map;
    for (auto it = switches.constBegin(); it != switches.constEnd(); ++it)
        map.insert(name(it.key()), it.value());
    return map;
}

// Keys in ascending text order (the map's own); stops at the first name that gives no member.
template<typename Member>
bool switchesFromJSON(const QVariant &value, QMap<Member, bool> &switches, Member (*member)(const QString &))
{
    // A later name for the same member replaces an earlier one. With "panel" true and
    // "premiere_panel" false, both mean the same application, "panel" sorts first, and the result
    // is off.
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const Member found = member(it.key());
        // Zero is what the name functions return for an unknown name, so "none" cannot be
        // switched. Switches read before this point stay in the map.
        if (found == Member(0))
            return false;
        switches.insert(found, it.value().toBool());
    }
    return true;
}

} // namespace

UserOrGroupDataPatch::~UserOrGroupDataPatch() = default;

// The last call for a feature wins. Passing false records an order to switch it off; it does not
// take the feature out of the patch.
void UserOrGroupDataPatch::enableFeature(Feature feature, bool enabled)
{
    m_features.insert(feature, enabled);
}

void UserOrGroupDataPatch::enableApp(App app, bool enabled)
{
    m_apps.insert(app, enabled);
}

QVariant UserOrGroupDataPatch::toJSON() const
{
    QVariantMap map;
    // The names are written even when the list is empty, unlike the optional fields below.
    map.insert(namesKey, names);
    writePresent(map, fullnameKey, displayName);
    writePresent(map, emailKey, email);
    writePresent(map, statusKey, statusMessage);
    writePresent(map, suspendedKey, suspended);
    writePresent(map, administratorKey, administrator);
    if (!m_features.isEmpty())
        map.insert(featuresKey, switchesToJSON(m_features, &featureToName));
    if (!m_apps.isEmpty())
        map.insert(applicationsKey, switchesToJSON(m_apps, &appToInternalName));
    return map;
}

// Replaces the whole base part with a fresh one. A field added to a subclass would not be reset by
// this assignment.
void UserOrGroupDataPatch::clear()
{
    *this = UserOrGroupDataPatch();
}

// Starts from an empty patch, so nothing from an earlier read is mixed in. On false the patch is
// only partly filled: an unknown feature stops the reading before the applications, while names
// and texts are already stored.
bool UserOrGroupDataPatch::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    clear();
    if (map.contains(namesKey))
        names = map.value(namesKey).toStringList();
    if (map.contains(fullnameKey))
        displayName.set(map.value(fullnameKey).toString());
    if (map.contains(emailKey))
        email.set(map.value(emailKey).toString());
    if (map.contains(statusKey))
        statusMessage.set(map.value(statusKey).toString());
    if (map.contains(suspendedKey))
        suspended.set(map.value(suspendedKey).toBool());
    if (map.contains(administratorKey))
        administrator.set(map.value(administratorKey).toBool());
    if (map.contains(featuresKey) && !switchesFromJSON(map.value(featuresKey), m_features, &featureFromName))
        return false;
    if (map.contains(applicationsKey) && !switchesFromJSON(map.value(applicationsKey), m_apps, &internalNameToApp))
        return false;
    return true;
}

// Both checks come before the first setter, so a false result means the record was not touched.
bool UserOrGroupDataPatch::applyTo(UserAndGroupData &record) const
{
    // Refuses the -1 of a new record as well as the 0 left by JSON without an id.
    if (record.databaseID() < 1) {
        qCWarning(lcLibrary) << "UserOrGroupDataPatch:applyTo: invalid data supplied" << record.name();
        return false;
    }
    // The comparison is exact, including upper and lower case.
    if (!names.contains(record.name())) {
        qCWarning(lcLibrary) << "UserOrGroupDataPatch:applyTo: supplied user or group is not one of the patched ones"
                             << record.name();
        return false;
    }
    // The setters mark a field only when its value changes.
    if (displayName.isPresent())
        record.setDisplayName(displayName.value());
    if (email.isPresent())
        record.setEmail(email.value());
    if (statusMessage.isPresent())
        record.setStatusMessage(statusMessage.value());
    if (suspended.isPresent())
        record.setSuspended(suspended.value());
    if (administrator.isPresent())
        record.setAdminstrator(administrator.value());
    // Each switch changes only its own bits of the record's own set. Own features 3 with 2
    // switched off and 4 switched on go through 1 to 5; feature 1 stays as it was.
    for (auto it = m_features.constBegin(); it != m_features.constEnd(); ++it)
        record.setFeatureEnabled(it.key(), it.value());
    for (auto it = m_apps.constBegin(); it != m_apps.constEnd(); ++it)
        record.setAppEnabled(it.key(), it.value());
    return true;
}

QVariant UserDataPatch::toJSON() const
{
    QVariantMap map = UserOrGroupDataPatch::toJSON().toMap();
    // The base form has already written the list under the general key, which has to go so that
    // the names appear only under "users".
    map.remove(namesKey);
    map.insert(usersKey, names);
    return map;
}

// The base step must run first, since it clears the patch and would wipe names read before it.
// Names under the general key are accepted too, but "users" replaces them when both are there. The
// names are read even after a failure, whose result is passed on.
bool UserDataPatch::fromJSON(const QVariant &value)
{
    const bool complete = UserOrGroupDataPatch::fromJSON(value);
    const QVariantMap map = value.toMap();
    if (map.contains(usersKey))
        names = map.value(usersKey).toStringList();
    return complete;
}

} // namespace Qorm
