#pragma once

#include "records/base/SystemData.h"
#include "records/users/AppsAndFeatures.h"
#include "util/core/Maybe.h"
#include "util/http/Credentials.h"

#include <QImage>
#include <QMetaType>
#include <QStringList>

class QDebug;

namespace Qorm {

// Field numbers of users and groups, one numbering for both, shared with the database layer.
// 0 is the user's password and the group's member list; 10 is not used.
enum UserAndGroupField {
    UserPassword = 0,
    GroupUsers = 0,
    UserAndGroupName = 1,
    UserAndGroupDisplayName = 2,
    UserAndGroupEmail = 3,
    UserAndGroupThumbnail = 4,
    UserAndGroupStatusMessage = 5,
    UserAndGroupFeatures = 6,
    UserAndGroupApps = 7,
    UserAndGroupSuspended = 8,
    UserAndGroupAdministrator = 9,
    UserAndGroupInternalFlags = 11,
    UserAndGroupActive = 12,
    GroupDescription = 13,
    UserInheritedApps = 14,
    UserInheritedFeatures = 15,
    UserAndGroupEnabled = 16
};

// Bits of the internal flags.
enum UserInternalFlag : unsigned int {
    UserMaintainer = 0x1,
    UserFromVelmorant = 0x2,
    UserFromActiveDirectory = 0x4,
    UserExternalMaintainer = 0x8
};

// Where a user's account comes from.
enum IdentitySource { IdentitySourceQorm = 0, IdentitySourceVelmorant = 1, IdentitySourceAD = 2 };

// "qorm", "velmorant", "ad"; "invalid" for any other value.
QString identitySourceToString(IdentitySource source);

// What users and groups share: names, contact details, flags and their own applications and
// features. Administrators hold adminApps() and adminFeatures() on top of their own sets, and
// a set holding "story" also holds "browse": enabledApps() and enabledFeatures() give these
// effective sets, and the full JSON form writes them.
//
// So the full JSON of an administrator, read back, stores the administrator sets as the
// record's own, and writing that record back would keep them after a demotion. Send updates in
// the dirty-only form (DirtyOnly), which writes the sets only when they were changed here.
class UserAndGroupData : public SystemData
{
public:
    UserAndGroupData() = default;
    // Nothing is marked.
    explicit UserAndGroupData(const QString &name);

    int databaseID() const { return m_databaseId; }
    void setDatabaseID(int id) { m_databaseId = id; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString fullDisplayName() const { return m_displayName; }
    void setDisplayName(const QString &name);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &message);
    QString thumbnailID() const { return m_thumbnailId; }
    void setThumbnailID(const QString &id);
    QImage thumbnail() const { return m_thumbnail; }
    // Marks the thumbnail on every call: images are not compared.
    void setThumbnail(const QImage &image);
    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);
    bool isAdministrator() const { return m_administrator; }
    void setAdminstrator(bool administrator);
    unsigned int internalFlags() const { return m_internalFlags; }
    void setInternalFlags(unsigned int flags);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    bool isValid() const { return m_databaseId > 0; }

    // The own features, with adminFeatures() for an administrator.
    Features enabledFeatures() const;
    bool isFeatureEnabled(Feature feature) const;
    // The own applications, with adminApps() for an administrator, and "browse" with "story".
    Apps enabledApps() const;
    bool isAppEnabled(App app) const;

    Features features() const { return m_features; }
    Apps apps() const { return m_apps; }
    // Store the own set; mark when it changed or when forced.
    void setFeatures(Features features, bool force = false);
    void setApps(Apps apps, bool force = false);
    // Add or remove the members' bits in the own set; mark when it changed.
    void setFeatureEnabled(Feature feature, bool enabled);
    void setFeaturesEnabled(const QList<Feature> &features, bool enabled);
    void setAppEnabled(App app, bool enabled);
    void setAppsEnabled(const QList<App> &apps, bool enabled);

    // Whether features, applications, suspension or administration are marked.
    bool anyPermissionsDirty() const;
    void clearDirtyPermissions();

    QVariant toJSON(int flags) const override;
    // Never fails.
    bool fromJSON(const QVariant &value) override;

    // Names no user or group may take, compared ignoring case.
    static QStringList reservedNames();
    static bool isReservedName(const QString &name);

protected:
    QVariantMap baseToJSON(int flags) const;
    void baseFromJSON(const QVariantMap &map);
    // Stores the name without a mark, for the subclasses' readers (which mark it themselves).
    void storeName(const QString &name) { m_name = name; }

private:
    int m_databaseId = -1;
    QString m_name;
    QString m_displayName;
    QString m_email;
    QString m_statusMessage;
    bool m_suspended = false;
    bool m_administrator = false;
    Features m_features;
    Apps m_apps;
    QString m_thumbnailId;
    QImage m_thumbnail;
    unsigned int m_internalFlags = 0;
    bool m_active = true;
    bool m_enabled = false;
};

// A user with its password, identity source and what it inherits from its groups. The inherited
// values are carried and written but play no part in the user's own rights tests.
//
// The password is a secret: toJSON with MaskPasswords writes it as "******", and every log and
// debug form of a user (operator<< below) uses that form.
class UserData : public UserAndGroupData
{
public:
    UserData() = default;
    // Nothing is marked.
    UserData(const QString &name, const QString &password);

    QString userName() const { return name(); }
    void setUserName(const QString &name) { setName(name); }
    int uid() const { return databaseID(); }
    int databaseUserID() const { return databaseID(); }
    void setDatabaseUserID(int id) { setDatabaseID(id); }
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    Credentials credentials() const;

    bool supportsPasswordChanges() const;
    IdentitySource identitySource() const;

    // With a present, true inherited administrator value, the administrator set is added (and the
    // result present); otherwise the stored value.
    Maybe<Apps> inheritedApps() const;
    Maybe<Features> inheritedFeatures() const;
    Maybe<bool> inheritedAdmin() const { return m_inheritedAdmin; }
    Maybe<bool> inheritedSuspended() const { return m_inheritedSuspended; }
    Maybe<QStringList> groups() const { return m_groups; }
    // Each stores the value as present without a mark.
    void setInheritedApps(const Apps &apps);
    void setInheritedFeatures(const Features &features);
    void setInheritedAdmin(const bool &admin);
    void setInheritedSuspended(const bool &suspended);
    void setGroups(const QStringList &groups);

    QVariant toJSON(int flags) const override;
    // Also reads back what the service says of the account (inherited administrator and
    // suspension, identity source, maintainer, password changes) without marks.
    bool fromJSON(const QVariant &value) override;

    // Equal full JSON forms.
    bool operator==(const UserData &other) const;
    bool operator!=(const UserData &other) const { return !(*this == other); }

    // HMAC-SHA256 keyed with the password's UTF-8 bytes over the salt: the servers' digest.
    static QByteArray hashPassword(const QString &password, const QByteArray &salt);
    // Compares the digests in constant time; a digest of another length never matches.
    static bool checkPassword(const QString &password, const QByteArray &digest, const QByteArray &salt);

private:
    // The internal flags the account keys stand for, keeping the flags' mark as it was.
    void setAccountFlags(const QString &identitySource, bool maintainer, bool passwordChangeable);

    QString m_password;
    Maybe<Apps> m_inheritedApps;
    Maybe<Features> m_inheritedFeatures;
    Maybe<bool> m_inheritedAdmin;
    Maybe<bool> m_inheritedSuspended;
    Maybe<QStringList> m_groups;
};

// A user group with its member names and description.
class UserGroupData : public UserAndGroupData
{
public:
    UserGroupData() = default;
    explicit UserGroupData(const QString &name);

    int gid() const { return databaseID(); }
    QString groupName() const { return name(); }
    void setGroupName(const QString &name) { setName(name); }
    Maybe<QStringList> users() const { return m_users; }
    // Stores the list as present without a mark, unless the same list is present already.
    void setUsers(const QStringList &users);
    QString description() const { return m_description; }
    void setDescription(const QString &description);

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

private:
    Maybe<QStringList> m_users;
    QString m_description;
};

// The rights of a user that is valid and not suspended; false otherwise.
bool isFeatureEnabled(const UserData &user, Feature feature);
bool isAppEnabled(const UserData &user, App app);
// As isAppEnabled, but an administrator may use every application.
bool hasAppPermission(const UserData &user, App app);

// The user's JSON with the password masked.
QDebug operator<<(QDebug debug, const UserData &user);
QDebug operator<<(QDebug debug, const UserGroupData &group);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::UserData)
