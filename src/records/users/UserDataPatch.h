#pragma once

#include "records/users/AppsAndFeatures.h"
#include "util/core/Maybe.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

namespace Qorm {

class UserAndGroupData;

// One change to make to several users or groups at once: the names it is for, values for some
// plain fields (each counts only when present) and applications and features to switch on or
// off, each switch independent of the others.
class UserOrGroupDataPatch
{
public:
    UserOrGroupDataPatch() = default;
    UserOrGroupDataPatch(const UserOrGroupDataPatch &) = default;
    UserOrGroupDataPatch &operator=(const UserOrGroupDataPatch &) = default;
    virtual ~UserOrGroupDataPatch();

    // A later switch of the same member replaces the earlier one.
    void enableFeature(Feature feature, bool enabled);
    void enableApp(App app, bool enabled);
    QMap<Feature, bool> featureChanges() const { return m_features; }
    QMap<App, bool> appChanges() const { return m_apps; }

    virtual QVariant toJSON() const;
    void clear();
    // Clears the patch first. A feature or application name that is no member (or "none") stops
    // the reading with false, leaving what was read so far: such a patch is not to be applied.
    virtual bool fromJSON(const QVariant &value);

    // Changes the record's own values only (an administrator keeps the administrator sets).
    // False, with a warning and nothing changed, for a record that is not stored or that the
    // patch is not for (names compare case-sensitively).
    bool applyTo(UserAndGroupData &record) const;

    QStringList names;
    Maybe<QString> displayName;
    Maybe<QString> email;
    Maybe<QString> statusMessage;
    Maybe<bool> suspended;
    Maybe<bool> administrator;

private:
    QMap<Feature, bool> m_features;
    QMap<App, bool> m_apps;
};

// A patch of users: the names travel under "users" in JSON.
class UserDataPatch : public UserOrGroupDataPatch
{
public:
    QVariant toJSON() const override;
    // The base's reading, with the names from "users" when it holds them; the base's result.
    bool fromJSON(const QVariant &value) override;
};

} // namespace Qorm
