// The stand-in metadata service's list queries: which stored records a GET of a collection with
// query items names, as the service selects them. Called by handle() with the service's lock held.
#include "TestMetadataService.h"

#include <QStringList>
#include <QUrlQuery>

namespace {

QString item(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Ids are compared as numbers: a JSON body gives doubles, a put() record ints.
bool sameId(const QVariant &stored, const QString &asked)
{
    bool ok = false;
    const qint64 wanted = asked.toLongLong(&ok);
    return ok && stored.isValid() && !stored.isNull() && stored.toLongLong() == wanted;
}

bool holdsUser(const QVariant &list, const QString &user)
{
    return list.toStringList().contains(user);
}

// Whether a project shows to the user: public or ownerless ones to all, others to their owner,
// and, while not deleted, to their members and inherited members.
bool projectVisibleTo(const QVariantMap &project, const QString &user)
{
    const QString owner = project.value(QStringLiteral("owner_name")).toString();
    if (project.value(QStringLiteral("is_public")).toBool() || owner.isEmpty() || owner == user)
        return true;
    const QVariant deleted = project.value(QStringLiteral("deleted_date"));
    if (deleted.isValid() && !deleted.isNull() && !deleted.toString().isEmpty())
        return false;
    return holdsUser(project.value(QStringLiteral("members")), user)
        || holdsUser(project.value(QStringLiteral("inherited_members")), user);
}

// The kind a custom field extends as its record names it; a record without one extends log
// entries. The query names log-entry fields "logging".
bool fieldExtends(const QVariantMap &field, const QString &asked)
{
    if (asked == QLatin1String("all"))
        return true;
    const QString extends = field.value(QStringLiteral("extends"), QStringLiteral("logs")).toString();
    if (asked == QLatin1String("logging"))
        return extends == QLatin1String("logs");
    return (asked == QLatin1String("assets") || asked == QLatin1String("markers")) && extends == asked;
}

} // namespace

bool TestMetadataService::answersQuery(
    const QString &collection, const QUrlQuery &query, const QVariantMap &record) const
{
    if (collection == QLatin1String("log_entries")) {
        const QString capture = QStringLiteral("capture_id");
        if (query.hasQueryItem(capture) && !sameId(record.value(capture), item(query, capture)))
            return false;
        if (query.hasQueryItem(QStringLiteral("clip_id"))) {
            // The entries of a clip are those of its capture.
            const QVariantMap clip
                = m_collections.value(QStringLiteral("clips")).value(item(query, QStringLiteral("clip_id")).toInt());
            const QVariant clipCapture = clip.value(QStringLiteral("capture")).toMap().value(capture);
            if (clip.isEmpty() || !sameId(record.value(capture), clipCapture.toString()))
                return false;
        }
        if (query.hasQueryItem(QStringLiteral("source"))) {
            const QStringList sources = item(query, QStringLiteral("source")).split(QLatin1Char(','));
            // An entry stored without a source is the user's.
            if (!sources.contains(record.value(QStringLiteral("source"), QStringLiteral("user")).toString()))
                return false;
        }
        return true;
    }
    if (collection == QLatin1String("sequence_markers")) {
        const QString sequence = QStringLiteral("sequence_id");
        return !query.hasQueryItem(sequence) || sameId(record.value(sequence), item(query, sequence));
    }
    if (collection == QLatin1String("projects")) {
        const QString user = QStringLiteral("user");
        // "all=true" asks for every project, whatever else is asked.
        if (item(query, QStringLiteral("all")) == QLatin1String("true") || !query.hasQueryItem(user))
            return true;
        return projectVisibleTo(record, item(query, user));
    }
    if (collection == QLatin1String("custom_metadata_fields")) {
        const QString extends = QStringLiteral("extends");
        return !query.hasQueryItem(extends) || fieldExtends(record, item(query, extends));
    }
    return true;
}
