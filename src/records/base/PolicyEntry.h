#pragma once

#include <QString>
#include <QVariant>

namespace Qorm {

// The access a user or user group has to a media space.
enum AccessLevel : int { AccessNone = 0, AccessBrowse = 1, AccessEdit = 2 };

// "browse", "edit", and "none" for every other value.
QString accessLevelToString(AccessLevel level);
// Exactly "browse" or "edit" (letter case counts); every other text is AccessNone.
AccessLevel accessLevelFromString(const QString &text);

// An access-control entry of a media space: a user or user-group name with its access. In
// JSON the level travels as "access": true for edit, false for browse, absent for none (which
// therefore reads back as browse).
class PolicyEntry
{
public:
    PolicyEntry() = default;
    PolicyEntry(const QString &name, AccessLevel level);
    PolicyEntry(const PolicyEntry &) = default;
    PolicyEntry &operator=(const PolicyEntry &) = default;
    virtual ~PolicyEntry();

    virtual QVariant toJSON() const = 0;
    virtual bool fromJSON(const QVariant &value) = 0;
    virtual bool isGroup() const = 0;

    QString getName() const { return m_name; }
    AccessLevel getAccessLevel() const { return m_accessLevel; }
    bool isValid() const { return !m_name.isNull() && m_accessLevel != AccessNone; }
    // Entries keep no marks; the admin client clears them as it clears records.
    void clearDirty() const { }

protected:
    QVariant _toJSON(const QString &nameKey) const;
    bool _fromJSON(const QString &nameKey, const QVariant &value);

private:
    QString m_name;
    AccessLevel m_accessLevel = AccessNone;
};

// Named under "username".
class UserPolicyEntry : public PolicyEntry
{
public:
    using PolicyEntry::PolicyEntry;
    QVariant toJSON() const override;
    bool fromJSON(const QVariant &value) override;
    bool isGroup() const override { return false; }
};

// Named under "groupname".
class UserGroupPolicyEntry : public PolicyEntry
{
public:
    using PolicyEntry::PolicyEntry;
    QVariant toJSON() const override;
    bool fromJSON(const QVariant &value) override;
    bool isGroup() const override { return true; }
};

} // namespace Qorm
