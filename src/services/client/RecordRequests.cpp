#include "services/client/JSONClient.h"

#include "records/assets/LocationData.h"
#include "records/base/SiteData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/users/UserAndGroupData.h"
#include "services/client/StoredRecord.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"
#include "util/rest/ReplyShape.h"

#include <QDebug>

namespace Qorm {

namespace {

// A reply that went through but is not what was asked (what names it, "a media space"): the
// last error "Invalid reply", which the clients' callers compare, and words for people that say
// what came instead, and from which service.
void answeredOtherwise(const JSONClient &client, Util::JSONClientLastError &scope, const QByteArray &reply,
    const QVariant &value, const char *what)
{
    const QString service = client.askedOf();
    scope.setOtherAnswer(QStringLiteral("Invalid reply"),
        Util::otherAnswer(
            service.isEmpty() ? QStringLiteral("the service") : service, reply, value, QLatin1String(what)));
}

// A typed read of one record: the record as read, its marks cleared, when the reply decodes to
// a JSON object that is no error object; otherwise the default record and "Invalid reply" (the
// records' readers take any value, so a list, a number or no JSON at all would read as an empty
// record, and an error object as one without id).
template<class Record>
Record readOne(JSONClient &client, const QString &path, Util::JSONClientLastError &scope, const QString &acceptType,
    const Thread::CallSite &site, const char *what)
{
    Record record;
    QByteArray reply;
    if (!client.doGet(path, scope, reply, acceptType, QString(), site))
        return record;
    const QVariant value = Util::qvariantFromContent(reply, acceptType);
    if (value.userType() != QMetaType::QVariantMap || Util::isErrorObject(value)) {
        answeredOtherwise(client, scope, reply, value, what);
        return Record();
    }
    if (!record.fromJSON(value)) {
        scope.set(QStringLiteral("Invalid reply"));
        return Record();
    }
    record.clearDirty();
    return record;
}

} // namespace

// The elements of a list that read as valid records, unmarked, in order; anything but a list
// holds none.
template<class Record>
QList<Record> validRecords(const QVariant &value)
{
    QList<Record> records;
    if (value.userType() != QMetaType::QVariantList)
        return records;
    for (const QVariant &element : value.toList()) {
        Record record;
        if (element.userType() != QMetaType::QVariantMap || !record.fromJSON(element) || !record.isValid())
            continue;
        record.clearDirty();
        records.append(record);
    }
    return records;
}
template QList<UserGroupData> validRecords<UserGroupData>(const QVariant &value);

namespace {

UserData userFrom(const QVariant &value)
{
    UserData user;
    if (value.userType() == QMetaType::QVariantMap && user.fromJSON(value))
        user.clearDirty();
    return user;
}

} // namespace

MediaSpaceData JSONClient::getMediaSpace(
    const QString &path, Util::JSONClientLastError &scope, const QString &acceptType, Thread::CallSite site)
{
    return readOne<MediaSpaceData>(*this, path, scope, acceptType, site, "a media space");
}

QList<MediaSpaceData> JSONClient::getMediaSpaceList(
    const QString &path, Util::JSONClientLastError &scope, const QString &acceptType, Thread::CallSite site)
{
    QList<MediaSpaceData> spaces;
    QByteArray reply;
    if (!doGet(path, scope, reply, acceptType, QString(), site))
        return spaces;
    const QVariant value = Util::qvariantFromContent(reply, acceptType);
    // No list (no JSON at all, an error object) must not pass for a server without spaces.
    if (value.userType() != QMetaType::QVariantList) {
        answeredOtherwise(*this, scope, reply, value, "a list of media spaces");
        return spaces;
    }
    for (const QVariant &element : value.toList()) {
        MediaSpaceData space;
        if (!space.fromJSON(element))
            continue;
        space.clearDirty();
        spaces.append(space);
    }
    return spaces;
}

UserData JSONClient::getUserData(
    const QString &path, Util::JSONClientLastError &scope, const QString &acceptType, Thread::CallSite site)
{
    return readOne<UserData>(*this, path, scope, acceptType, site, "a user");
}

bool JSONClient::postUser(
    const QString &path, Util::JSONClientLastError &scope, UserData &user, int flags, Thread::CallSite site)
{
    QByteArray reply;
    if (!doPost(path, scope, JSON::VariantToJSON(user.toJSON(flags)), reply, QString(), QString(), site))
        return false;
    // The caller's user changes only for a reply that reads as a stored user.
    return takeStoredRecord(scope, reply, user, UserData());
}

namespace {

int postForId(JSONClient &client, const QString &path, Util::JSONClientLastError &scope, const QVariant &record,
    bool withId, const Thread::CallSite &site)
{
    QByteArray reply;
    if (!client.doPost(path, scope, JSON::VariantToJSON(record), reply, QString(), QString(), site))
        return -1;
    return withId ? Util::JSONClient::getID(reply) : 1;
}

} // namespace

int JSONClient::postMediaSpace(const QString &path, Util::JSONClientLastError &scope, const MediaSpaceData &mediaSpace,
    bool withId, Thread::CallSite site)
{
    return postForId(*this, path, scope, mediaSpace.toJSON(0), withId, site);
}

int JSONClient::postLocation(const QString &path, Util::JSONClientLastError &scope, const LocationData &location,
    bool withId, Thread::CallSite site)
{
    return postForId(*this, path, scope, location.toJSON(0), withId, site);
}

bool JSONClient::putMediaSpace(const QString &label, const QString &path, Util::JSONClientLastError &scope,
    MediaSpaceData &mediaSpace, int flags, Thread::CallSite site)
{
    if (logging())
        qDebug().noquote() << label;
    QByteArray reply;
    if (!doPut(path, scope, JSON::VariantToJSON(mediaSpace.toJSON(flags)), reply, QString(), site))
        return false;
    mediaSpace.clearDirty();
    return true;
}

bool JSONClient::postUserGroup(
    const QString &path, Util::JSONClientLastError &scope, UserGroupData &group, int flags, Thread::CallSite site)
{
    QByteArray reply;
    if (!doPost(path, scope, JSON::VariantToJSON(group.toJSON(flags)), reply, QString(), QString(), site))
        return false;
    // An empty or unreadable reply leaves the caller's group as it was.
    return takeStoredRecord(scope, reply, group, UserGroupData());
}

UserGroupData JSONClient::getUserGroupData(
    const QString &path, Util::JSONClientLastError &scope, const QString &acceptType, Thread::CallSite site)
{
    return readOne<UserGroupData>(*this, path, scope, acceptType, site, "a user group");
}

QList<SiteData> JSONClient::getSiteList(
    const QString &path, Util::JSONClientLastError &scope, const QString &acceptType, Thread::CallSite site)
{
    QByteArray reply;
    if (!doGet(path, scope, reply, acceptType, QString(), site))
        return {};
    return validRecords<SiteData>(Util::qvariantFromContent(reply, acceptType));
}

QList<UserData> JSONClient::getUserList(const QString &path, Util::JSONClientLastError &scope, Thread::CallSite site)
{
    QByteArray reply;
    if (!doGet(path, scope, reply, QString(), QString(), site))
        return {};
    const QVariant value = JSON::JSONToVariant(reply);
    // A caller must not take a reply that holds no users (an error object among them) for an
    // empty list.
    if ((value.userType() != QMetaType::QVariantList && value.userType() != QMetaType::QVariantMap)
        || Util::isErrorObject(value)) {
        answeredOtherwise(*this, scope, reply, value, "a list of users");
        return {};
    }
    return userListFromJSON(value);
}

QList<UserData> userListFromJSON(const QVariant &value)
{
    QList<UserData> users;
    const QVariantList elements = value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList {value};
    users.reserve(elements.size());
    for (const QVariant &element : elements) {
        // An element that is no user object reads as a user without id: it names no user.
        const UserData user = userFrom(element);
        if (user.isValid())
            users.append(user);
    }
    return users;
}

QStringList namesFromReply(const QByteArray &reply)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.userType() == QMetaType::QString)
        return {value.toString()};
    QStringList names;
    if (value.userType() != QMetaType::QVariantList)
        return names;
    const QVariantList elements = value.toList();
    names.reserve(elements.size());
    for (const QVariant &element : elements)
        names.append(element.toString());
    return names;
}

} // namespace Qorm
