/*
 * Holds user and group records, turns them into the service's JSON and back, and answers what a
 * user may do. Many setters mark the field they change, while the JSON readers write the members
 * directly. The record's own rights are stored as given; enabledFeatures() and enabledApps() work
 * out the effective sets on demand, and both the rights tests and toJSON() use those. Reading and
 * writing a user or group starts with the shared base step and then handles the keys of that kind.
 * The free functions near the end also require a valid, unsuspended user.
 */
#include "records/users/UserAndGroupData.h"
#include "LibraryLogging.h"

#include "util/http/HMAC.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QDebug>

namespace Qorm {

namespace {

// Exists for the side effect of its initialiser: registering the type at load time lets UserData
// travel through queued signal connections under this name.
const int userDataMetaTypeId = qRegisterMetaType<UserData>("Qorm::UserData");

// Reading and writing share these constants, so changing a text here changes both directions at
// once.
const QString userIdKey = QStringLiteral("user_id");
const QString groupIdKey = QStringLiteral("group_id");
const QString fullnameKey = QStringLiteral("fullname");
const QString emailKey = QStringLiteral("email");
const QString statusKey = QStringLiteral("status");
const QString suspendedKey = QStringLiteral("is_suspended");
const QString administratorKey = QStringLiteral("is_administrator");
const QString featuresKey = QStringLiteral("features");
const QString applicationsKey = QStringLiteral("applications");
const QString thumbnailKey = QStringLiteral("thumbnail");
const QString thumbnailPathKey = QStringLiteral("thumbnail_path");
const QString enabledKey = QStringLiteral("is_enabled");
const QString usernameKey = QStringLiteral("username");
const QString passwordKey = QStringLiteral("password");
const QString maintainerKey = QStringLiteral("is_maintainer");
const QString groupApplicationsKey = QStringLiteral("group_applications");
const QString groupFeaturesKey = QStringLiteral("group_features");
const QString inheritedAdministratorKey = QStringLiteral("is_inherited_administrator");
const QString inheritedSuspendedKey = QStringLiteral("is_inherited_suspended");
const QString groupsKey = QStringLiteral("groups");
const QString identitySourceKey = QStringLiteral("identity_source");
const QString passwordChangeableKey = QStringLiteral("is_password_changeable");
const QString groupnameKey = QStringLiteral("groupname");
const QString usersKey = QStringLiteral("users");
const QString descriptionKey = QStringLiteral("description");

// The fixed length keeps the masked form from giving away how long the password is.
const char maskedPassword[] = "******";

// The containment rule of the rights tests: every bit of the member, and "none" only for the
// empty set.
bool holds(qint32 set, qint32 member)
{
    // With set 6 (2 and 4), member 2 leaves 2 & ~6 = 0 and is held, while member 1 leaves 1 and is
    // not. A member of several bits, such as AppAll, needs each of them. Zero needs its own case,
    // because 0 & ~set is 0 for every set and "none" would otherwise be held everywhere.
    return member == 0 ? set == 0 : (member & ~set) == 0;
}

// Works on a copy and returns it, so the caller can hand the result to a setter that compares it
// with the stored set. From set 7, switching off the members 2 and 4 gives 1. Repeated members and
// a member of 0 change nothing.
template<typename Flags, typename Member>
Flags withMembers(Flags set, const QList<Member> &members, bool enabled)
{
    for (Member member : members) {
        if (enabled)
            set |= member;
        else
            set &= ~Flags(member);
    }
    return set;
}

// Looks only at the database id and the user's own suspension; the active and enabled flags and
// the inherited suspension are not consulted.
bool usable(const UserData &user)
{
    return user.isValid() && !user.isSuspended();
}

} // namespace

// setAccountFlags() compares incoming text with these results, so a text changed here changes what
// is recognised on reading too.
QString identitySourceToString(IdentitySource source)
{
    switch (source) {
    case IdentitySourceQorm:
        return QStringLiteral("qorm");
    case IdentitySourceVelmorant:
        return QStringLiteral("velmorant");
    case IdentitySourceAD:
        return QStringLiteral("ad");
    }
    // Reached only by a number cast to the enum that matches none of its members.
    return QStringLiteral("invalid");
}

UserAndGroupData::UserAndGroupData(const QString &name)
    : m_name(name)
{
}

// The pattern of the simple setters: setField gets the member, the new value and the field number
// to mark. The number must be the one toJSON() asks about, or the change is marked under another
// field.
void UserAndGroupData::setName(const QString &name)
{
    setField(m_name, name, UserAndGroupName);
}

void UserAndGroupData::setDisplayName(const QString &name)
{
    setField(m_displayName, name, UserAndGroupDisplayName);
}

void UserAndGroupData::setEmail(const QString &email)
{
    setField(m_email, email, UserAndGroupEmail);
}

void UserAndGroupData::setStatusMessage(const QString &message)
{
    setField(m_statusMessage, message, UserAndGroupStatusMessage);
}

void UserAndGroupData::setThumbnailID(const QString &id)
{
    setField(m_thumbnailId, id, UserAndGroupThumbnail);
}

// Shares its field number with setThumbnailID(), so either call marks the same field. The JSON
// form carries only the id; the image itself has no key.
void UserAndGroupData::setThumbnail(const QImage &image)
{
    m_thumbnail = image;
    markDirty(UserAndGroupThumbnail);
}

void UserAndGroupData::setSuspended(bool suspended)
{
    setField(m_suspended, suspended, UserAndGroupSuspended);
}

// Switches only the flag and leaves the own sets alone, so after a demotion the effective rights
// fall back to what was stored before.
void UserAndGroupData::setAdminstrator(bool administrator)
{
    setField(m_administrator, administrator, UserAndGroupAdministrator);
}

void UserAndGroupData::setInternalFlags(unsigned int flags)
{
    setField(m_internalFlags, flags, UserAndGroupInternalFlags);
}

void UserAndGroupData::setActive(bool active)
{
    setField(m_active, active, UserAndGroupActive);
}

void UserAndGroupData::setEnabled(bool enabled)
{
    setField(m_enabled, enabled, UserAndGroupEnabled);
}

// The union is built for the caller and never stored, which keeps administrator rights out of
// m_features.
Features UserAndGroupData::enabledFeatures() const
{
    return m_administrator ? m_features | adminFeatures() : m_features;
}

bool UserAndGroupData::isFeatureEnabled(Feature feature) const
{
    return holds(qint32(enabledFeatures()), feature);
}

Apps UserAndGroupData::enabledApps() const
{
    // "browse" is added after the administrator set, so it also follows a "story" that came from
    // there. An own set of 64 gives 65, while m_apps stays 64.
    Apps apps = m_administrator ? m_apps | adminApps() : m_apps;
    if (apps.testFlag(AppStory))
        apps |= AppBrowse;
    return apps;
}

bool UserAndGroupData::isAppEnabled(App app) const
{
    return holds(qint32(enabledApps()), app);
}

// Force marks the field even when the set is equal, for a caller that wants it counted as changed
// regardless.
void UserAndGroupData::setFeatures(Features features, bool force)
{
    if (features == m_features && !force)
        return;
    m_features = features;
    markDirty(UserAndGroupFeatures);
}

void UserAndGroupData::setApps(Apps apps, bool force)
{
    if (apps == m_apps && !force)
        return;
    m_apps = apps;
    markDirty(UserAndGroupApps);
}

void UserAndGroupData::setFeatureEnabled(Feature feature, bool enabled)
{
    setFeaturesEnabled({feature}, enabled);
}

// Starts from the own set, not from enabledFeatures(); otherwise switching one feature of an
// administrator would store the administrator's whole set as its own. It follows that a feature in
// adminFeatures() stays enabled for an administrator even when switched off here.
void UserAndGroupData::setFeaturesEnabled(const QList<Feature> &features, bool enabled)
{
    setFeatures(withMembers(m_features, features, enabled));
}

void UserAndGroupData::setAppEnabled(App app, bool enabled)
{
    setAppsEnabled({app}, enabled);
}

// Switching off "browse" has no visible effect while "story" is held: own set 65 becomes 64, and
// enabledApps() answers 65 again.
void UserAndGroupData::setAppsEnabled(const QList<App> &apps, bool enabled)
{
    setApps(withMembers(m_apps, apps, enabled));
}

// Covers the same four fields as clearDirtyPermissions(); a new kind of permission has to be added
// to both, or its mark would be missed here or left standing there.
bool UserAndGroupData::anyPermissionsDirty() const
{
    return isDirty(UserAndGroupFeatures) || isDirty(UserAndGroupApps) || isDirty(UserAndGroupSuspended)
        || isDirty(UserAndGroupAdministrator);
}

// Removes the marks only. The values stay as they are, and so do the marks of other fields, such
// as the e-mail address.
void UserAndGroupData::clearDirtyPermissions()
{
    clearDirty(UserAndGroupApps);
    clearDirty(UserAndGroupFeatures);
    clearDirty(UserAndGroupAdministrator);
    clearDirty(UserAndGroupSuspended);
}

QVariant UserAndGroupData::toJSON(int flags) const
{
    return baseToJSON(flags);
}

// Leaves out the name, because users and groups write it under different keys, and also the active
// flag, which has no key.
QVariantMap UserAndGroupData::baseToJSON(int flags) const
{
    QVariantMap map;
    // The last argument is true for text that is filled or marked. A text emptied through its
    // setter therefore still counts and can be sent as empty, while one that was never filled does
    // not. The e-mail address and status below work the same way.
    if (writesField(flags, UserAndGroupDisplayName, !m_displayName.isEmpty() || isDirty(UserAndGroupDisplayName)))
        map.insert(fullnameKey, m_displayName);
    if (writesField(flags, UserAndGroupEmail, !m_email.isEmpty() || isDirty(UserAndGroupEmail)))
        map.insert(emailKey, m_email);
    if (writesField(flags, UserAndGroupStatusMessage, !m_statusMessage.isEmpty() || isDirty(UserAndGroupStatusMessage)))
        map.insert(statusKey, m_statusMessage);
    if (writesField(flags, UserAndGroupSuspended))
        map.insert(suspendedKey, m_suspended);
    if (writesField(flags, UserAndGroupAdministrator))
        map.insert(administratorKey, m_administrator);
    // Writes the effective set, so the list can hold more than features() returns.
    if (writesField(flags, UserAndGroupFeatures))
        map.insert(featuresKey, featuresToNames(enabledFeatures()));
    if (writesField(flags, UserAndGroupApps))
        map.insert(applicationsKey, appsToInternalNames(enabledApps()));
    if (writesField(flags, UserAndGroupThumbnail)) {
        // The id key is written even when there is no thumbnail, which lets a removed one be
        // reported. The path is derived from the id, so it is written only with one and is not
        // read back.
        map.insert(thumbnailKey, toStringOrNull(m_thumbnailId));
        if (!m_thumbnailId.isEmpty())
            map.insert(thumbnailPathKey,
                ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_thumbnailId));
    }
    if (writesField(flags, UserAndGroupEnabled))
        map.insert(enabledKey, m_enabled);
    return map;
}

// A value that is no map becomes an empty one and still gives true, so the result says nothing
// about the content.
bool UserAndGroupData::fromJSON(const QVariant &value)
{
    baseFromJSON(value.toMap());
    return true;
}

void UserAndGroupData::baseFromJSON(const QVariantMap &map)
{
    // A missing key gives 0, not the -1 of a new record; isValid() refuses both. Groups replace
    // this value with their own key afterwards.
    m_databaseId = map.value(userIdKey).toInt();
    // The readers assign the members directly instead of calling the setters, which leaves any
    // marking to readField and the field number it is given.
    readField(map, fullnameKey, UserAndGroupDisplayName, [this](const QVariant &v) { m_displayName = v.toString(); });
    readField(map, emailKey, UserAndGroupEmail, [this](const QVariant &v) { m_email = v.toString(); });
    readField(map, statusKey, UserAndGroupStatusMessage, [this](const QVariant &v) { m_statusMessage = v.toString(); });
    readField(map, suspendedKey, UserAndGroupSuspended, [this](const QVariant &v) { m_suspended = v.toBool(); });
    readField(
        map, administratorKey, UserAndGroupAdministrator, [this](const QVariant &v) { m_administrator = v.toBool(); });
    // Names that are no member are skipped with a warning, so one unknown feature does not spoil
    // the rest of the list. Applications are read the same way.
    readField(map, featuresKey, UserAndGroupFeatures,
        [this](const QVariant &v) { m_features = featuresFromNames(v.toStringList()); });
    readField(map, applicationsKey, UserAndGroupApps,
        [this](const QVariant &v) { m_apps = appsFromInternalNames(v.toStringList()); });
    readField(map, thumbnailKey, UserAndGroupThumbnail, [this](const QVariant &v) { m_thumbnailId = v.toString(); });
    readField(map, enabledKey, UserAndGroupEnabled, [this](const QVariant &v) { m_enabled = v.toBool(); });
}

QStringList UserAndGroupData::reservedNames()
{
    return {QStringLiteral("velmorant"), QStringLiteral("qorm"), QStringLiteral("tovax"), QStringLiteral("root"),
        QStringLiteral("mysql"), QStringLiteral("_qorm"), QStringLiteral("_qorm_proxy"), QStringLiteral("current"),
        QStringLiteral("me"), QStringLiteral("_keb")};
}

// Compares whole names: "Root" is reserved, "root2" is not.
bool UserAndGroupData::isReservedName(const QString &name)
{
    return reservedNames().contains(name, Qt::CaseInsensitive);
}

UserData::UserData(const QString &name, const QString &password)
    : UserAndGroupData(name)
    , m_password(password)
{
}

// Field number 0 also stands for a group's member list; the two cannot clash, since a record is
// either a user or a group.
void UserData::setPassword(const QString &password)
{
    setField(m_password, password, UserPassword);
}

// Hands out the password as stored, without masking.
Credentials UserData::credentials() const
{
    return Credentials(userName(), m_password);
}

// Accounts from the directory and external maintainers are refused. Flags 0x2 (UserFromVelmorant)
// pass, flags 0x4 and 0x8 do not.
bool UserData::supportsPasswordChanges() const
{
    return (internalFlags() & (UserFromActiveDirectory | UserExternalMaintainer)) == 0;
}

IdentitySource UserData::identitySource() const
{
    // Tested first, so it wins if both source bits are set: flags 0x6 count as velmorant, although
    // supportsPasswordChanges() still refuses them.
    if (internalFlags() & UserFromVelmorant)
        return IdentitySourceVelmorant;
    if (internalFlags() & UserFromActiveDirectory)
        return IdentitySourceAD;
    return IdentitySourceQorm;
}

// An absent administrator value counts as false, and the stored set is then returned as it is,
// absent or present. That keeps "nothing known" apart from "no applications".
Maybe<Apps> UserData::inheritedApps() const
{
    if (m_inheritedAdmin.valueOr(false))
        return Maybe<Apps>(adminApps() | m_inheritedApps.value());
    return m_inheritedApps;
}

Maybe<Features> UserData::inheritedFeatures() const
{
    if (m_inheritedAdmin.valueOr(false))
        return Maybe<Features>(adminFeatures() | m_inheritedFeatures.value());
    return m_inheritedFeatures;
}

void UserData::setInheritedApps(const Apps &apps)
{
    m_inheritedApps.set(apps);
}

void UserData::setInheritedFeatures(const Features &features)
{
    m_inheritedFeatures.set(features);
}

void UserData::setInheritedAdmin(const bool &admin)
{
    m_inheritedAdmin.set(admin);
}

void UserData::setInheritedSuspended(const bool &suspended)
{
    m_inheritedSuspended.set(suspended);
}

void UserData::setGroups(const QStringList &groups)
{
    m_groups.set(groups);
}

QVariant UserData::toJSON(int flags) const
{
    QVariantMap map = baseToJSON(flags);
    // -1 is the id of a record that was never given one, so a new user goes out without the key.
    if (databaseID() != -1)
        map.insert(userIdKey, databaseID());
    if (writesField(flags, UserAndGroupName))
        map.insert(usernameKey, name());
    // Masked output is meant for display: reading it back would store the six asterisks as the
    // password.
    if (writesField(flags, UserPassword, !m_password.isEmpty() || isDirty(UserPassword)))
        map.insert(passwordKey, (flags & MaskPasswords) ? QString::fromLatin1(maskedPassword) : m_password);
    // Both maintainer bits end up in this one key, written only when true. setAccountFlags() tells
    // them apart again with the help of the password key below.
    if (internalFlags() & (UserMaintainer | UserExternalMaintainer))
        map.insert(maintainerKey, true);
    // Presence is tested on the stored value, but the set written includes the administrator
    // applications. An inherited administrator value alone therefore writes no application list.
    // Features follow the same rule.
    if (m_inheritedApps.isPresent() && writesField(flags, UserInheritedApps))
        map.insert(groupApplicationsKey, appsToInternalNames(inheritedApps().value()));
    if (m_inheritedFeatures.isPresent() && writesField(flags, UserInheritedFeatures))
        map.insert(groupFeaturesKey, featuresToNames(inheritedFeatures().value()));
    // From here on no field test is made, so these values are written whatever the flags, provided
    // they are present where they are optional.
    if (m_inheritedAdmin.isPresent())
        map.insert(inheritedAdministratorKey, m_inheritedAdmin.value());
    if (m_inheritedSuspended.isPresent())
        map.insert(inheritedSuspendedKey, m_inheritedSuspended.value());
    if (m_groups.isPresent())
        map.insert(groupsKey, m_groups.value());
    map.insert(identitySourceKey, identitySourceToString(identitySource()));
    map.insert(passwordChangeableKey, supportsPasswordChanges());
    return map;
}

bool UserData::fromJSON(const QVariant &value)
{
    // The shared keys come first, then the user's own; keys the base step does not know are
    // ignored there.
    const QVariantMap map = value.toMap();
    baseFromJSON(map);
    setDatabaseID(map.value(userIdKey).toInt());
    readField(map, usernameKey, UserAndGroupName, [this](const QVariant &v) { storeName(v.toString()); });
    readField(map, passwordKey, UserPassword, [this](const QVariant &v) { m_password = v.toString(); });
    readField(map, groupApplicationsKey, UserInheritedApps,
        [this](const QVariant &v) { m_inheritedApps.set(appsFromInternalNames(v.toStringList())); });
    readField(map, groupFeaturesKey, UserInheritedFeatures,
        [this](const QVariant &v) { m_inheritedFeatures.set(featuresFromNames(v.toStringList())); });
    // The groups have no field number of their own, hence the -1.
    readField(map, groupsKey, -1, [this](const QVariant &v) { m_groups.set(v.toStringList()); });
    // What the service says of the account, written with every user: read back unmarked.
    if (map.contains(inheritedAdministratorKey))
        m_inheritedAdmin.set(map.value(inheritedAdministratorKey).toBool());
    if (map.contains(inheritedSuspendedKey))
        m_inheritedSuspended.set(map.value(inheritedSuspendedKey).toBool());
    // One of the three keys is enough to rebuild the flags. Missing ones count as no source, no
    // maintainer and a changeable password, so {"is_maintainer": true} alone gives UserMaintainer.
    // With none of the three the present flags stay.
    if (map.contains(identitySourceKey) || map.contains(maintainerKey) || map.contains(passwordChangeableKey))
        setAccountFlags(map.value(identitySourceKey).toString(), map.value(maintainerKey).toBool(),
            map.value(passwordChangeableKey, true).toBool());
    return true;
}

// Undoes what toJSON() does to the flags. Flags 0x8 are written as source "qorm", maintainer true,
// changeable false, and come back as 0x8; flags 0x5 are written as "ad", true, false, and come
// back as 0x5.
void UserData::setAccountFlags(const QString &identitySource, bool maintainer, bool passwordChangeable)
{
    // Starts from zero, so bits set earlier do not survive unless the keys stand for them.
    unsigned int flags = 0;
    if (identitySource == identitySourceToString(IdentitySourceVelmorant))
        flags |= UserFromVelmorant;
    else if (identitySource == identitySourceToString(IdentitySourceAD))
        flags |= UserFromActiveDirectory;
    // A maintainer whose password cannot change, and who is not from the directory, is an outside one.
    if (maintainer)
        flags |= !passwordChangeable && !(flags & UserFromActiveDirectory) ? UserExternalMaintainer : UserMaintainer;
    // Has to be read before setInternalFlags(), which may set the mark. A mark that was there
    // before is kept, so a pending local change is not forgotten.
    const bool wasMarked = isDirty(UserAndGroupInternalFlags);
    setInternalFlags(flags);
    if (!wasMarked)
        clearDirty(UserAndGroupInternalFlags);
}

// Compares what the JSON carries, including the unmasked password. The active flag and the
// thumbnail image have no key and play no part. Effective sets are compared, so two administrators
// whose own sets differ only within the administrator sets can be equal.
bool UserData::operator==(const UserData &other) const
{
    return toJSON(0).toMap() == other.toJSON(0).toMap();
}

// The password is always taken as UTF-8, so the digest does not depend on the locale of the
// machine.
QByteArray UserData::hashPassword(const QString &password, const QByteArray &salt)
{
    return HMAC::sha256(salt, password.toUtf8());
}

bool UserData::checkPassword(const QString &password, const QByteArray &digest, const QByteArray &salt)
{
    // The length test has to come before the loop, which indexes both digests by the computed
    // one's size.
    const QByteArray computed = hashPassword(password, salt);
    if (computed.size() != digest.size())
        return false;
    // Every byte is looked at, so the time taken tells nothing of where the digests differ.
    unsigned char difference = 0;
    // Equal bytes give 0 and differing ones at least one set bit, such as 0x5A ^ 0x5B = 1. The OR
    // keeps that bit to the end.
    for (int i = 0; i < computed.size(); ++i)
        difference |= static_cast<unsigned char>(computed.at(i) ^ digest.at(i));
    return difference == 0;
}

UserGroupData::UserGroupData(const QString &name)
    : UserAndGroupData(name)
{
}

// An empty list is still a present one: setting it on a new group turns "members unknown" into "no
// members". The presence test also guards the value() call after it.
void UserGroupData::setUsers(const QStringList &users)
{
    if (m_users.isPresent() && m_users.value() == users)
        return;
    m_users.set(users);
}

void UserGroupData::setDescription(const QString &description)
{
    setField(m_description, description, GroupDescription);
}

QVariant UserGroupData::toJSON(int flags) const
{
    QVariantMap map = baseToJSON(flags);
    if (databaseID() != -1)
        map.insert(groupIdKey, databaseID());
    if (writesField(flags, UserAndGroupName))
        map.insert(groupnameKey, name());
    // Without a known list the key is left out, so a reader can tell that from a group without
    // members.
    if (m_users.isPresent() && writesField(flags, GroupUsers))
        map.insert(usersKey, m_users.value());
    if (writesField(flags, GroupDescription))
        map.insert(descriptionKey, m_description);
    return map;
}

bool UserGroupData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    baseFromJSON(map);
    // Must follow baseFromJSON(), which has just set the id from the user key; the group key
    // decides here.
    setDatabaseID(map.value(groupIdKey).toInt());
    // Surrounding blanks are removed from group names, so " ops " is stored as "ops". User names
    // are taken as they come.
    readField(map, groupnameKey, UserAndGroupName, [this](const QVariant &v) { storeName(v.toString().trimmed()); });
    // Dropped before reading, so that a list from an earlier read does not outlast a map without
    // one.
    m_users.clear();
    readField(map, usersKey, -1, [this](const QVariant &v) { m_users.set(v.toStringList()); });
    readField(map, descriptionKey, GroupDescription, [this](const QVariant &v) { m_description = v.toString(); });
    return true;
}

// The member function of the same name looks only at the rights; this one refuses an invalid or
// suspended user first, even an administrator.
bool isFeatureEnabled(const UserData &user, Feature feature)
{
    return usable(user) && user.isFeatureEnabled(feature);
}

bool isAppEnabled(const UserData &user, App app)
{
    return usable(user) && user.isAppEnabled(app);
}

// Differs from isAppEnabled() for an application in neither the own set nor adminApps(): an
// administrator gets false there and true here.
bool hasAppPermission(const UserData &user, App app)
{
    if (!usable(user))
        return false;
    return user.isAdministrator() || user.isAppEnabled(app);
}

QDebug operator<<(QDebug debug, const UserData &user)
{
    // Restores the caller's spacing on return, so nospace() does not leak into the rest of the
    // message.
    QDebugStateSaver saver(debug);
    debug.nospace() << "UserData(" << user.toJSON(SystemData::MaskPasswords).toMap() << ")";
    return debug;
}

QDebug operator<<(QDebug debug, const UserGroupData &group)
{
    QDebugStateSaver saver(debug);
    // No masking flag is needed, as the group form has no password key.
    debug.nospace() << "UserGroupData(" << group.toJSON(0).toMap() << ")";
    return debug;
}

} // namespace Qorm
