#include "records/base/PolicyEntry.h"

namespace Qorm {

namespace {
const QString UserNameKey = QStringLiteral("username");
const QString GroupNameKey = QStringLiteral("groupname");
const QString AccessKey = QStringLiteral("access");
} // namespace

QString accessLevelToString(AccessLevel level)
{
    switch (level) {
    case AccessBrowse:
        return QStringLiteral("browse");
    case AccessEdit:
        return QStringLiteral("edit");
    default:
        return QStringLiteral("none");
    }
}

AccessLevel accessLevelFromString(const QString &text)
{
    if (text == QLatin1String("browse"))
        return AccessBrowse;
    if (text == QLatin1String("edit"))
        return AccessEdit;
    return AccessNone;
}

PolicyEntry::PolicyEntry(const QString &name, AccessLevel level)
    : m_name(name)
    , m_accessLevel(level)
{
}

PolicyEntry::~PolicyEntry() = default;

QVariant PolicyEntry::_toJSON(const QString &nameKey) const
{
    QVariantMap map;
    map.insert(nameKey, m_name);
    if (m_accessLevel == AccessBrowse)
        map.insert(AccessKey, false);
    else if (m_accessLevel == AccessEdit)
        map.insert(AccessKey, true);
    return map;
}

bool PolicyEntry::_fromJSON(const QString &nameKey, const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_name = map.value(nameKey).toString();
    m_accessLevel = map.value(AccessKey).toBool() ? AccessEdit : AccessBrowse;
    return true;
}

QVariant UserPolicyEntry::toJSON() const
{
    return _toJSON(UserNameKey);
}

bool UserPolicyEntry::fromJSON(const QVariant &value)
{
    return _fromJSON(UserNameKey, value);
}

QVariant UserGroupPolicyEntry::toJSON() const
{
    return _toJSON(GroupNameKey);
}

bool UserGroupPolicyEntry::fromJSON(const QVariant &value)
{
    return _fromJSON(GroupNameKey, value);
}

} // namespace Qorm
