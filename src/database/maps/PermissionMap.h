#pragma once

#include "util/core/Maybe.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Database {

// Who may see a resource (members) and who may change it (editors), kept as links in one
// table. One map serves one kind of member: users, or user groups; a resource's users and its
// groups are two maps over the same table. Every operation runs under the map's own lock.
class PermissionMap
{
public:
    // groups selects group links (group_id, names from admin.user_groups) over user links
    // (user_id, names from admin.users).
    PermissionMap(const QString &schema, const QString &linkTable, const QString &resourceColumn, bool groups);
    virtual ~PermissionMap();
    PermissionMap(const PermissionMap &) = delete;
    PermissionMap &operator=(const PermissionMap &) = delete;

    QStringList memberNames(int resource);
    QList<int> memberIds(int resource);
    QStringList editorNames(int resource);
    QList<int> editorIds(int resource);
    // Each editor's name with the link's read-only mark.
    QMap<QString, bool> editorNamesWithReadOnly(int resource);

    bool addMember(int resource, int member, bool canEdit);
    // An id in both sets becomes one editor link; every insert is tried.
    bool addMembers(int resource, const QSet<int> &members, const QSet<int> &editors);
    bool removeMember(int resource, int member);
    bool modifyMember(int resource, int member, bool canEdit);
    // Replaces the resource's links of this map's kind; a set not given keeps the current
    // one. All or nothing: the links are replaced in one transaction, each re-created link
    // keeping its read-only mark.
    bool updateMembers(int resource, const Maybe<QSet<int>> &members, const Maybe<QSet<int>> &editors);

    // Exactly one link joins the two.
    bool isVisibleToMember(int resource, int member);
    // The link's can_edit; nothing without a link.
    Maybe<bool> memberHasAccessOnResource(int resource, int member);
    bool isMemberExisting(int resource, int member);
    bool isReadOnlyMember(int resource, int member);
    bool modifyReadOnlyOnMember(int resource, int member, bool readOnly);

    class PermissionMapImpl;

private:
    PermissionMapImpl *d;
    QMutex m_mutex;
};

} // namespace Database
