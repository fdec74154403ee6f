#include "LibraryLogging.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Admin {

namespace {

const QString setupPath = QStringLiteral("/configuration/setup/");
const QString backupPath = QStringLiteral("/configuration/database/backup");
const QString backupJobPath = QStringLiteral("/configuration/database/backup/job");

QString setupJobPath(const QUuid &job)
{
    return setupPath + uuidToStrippedString(job);
}

QString backupJobPathOf(const QUuid &job)
{
    return backupJobPath + QLatin1Char('/') + uuidToStrippedString(job);
}

} // namespace

Qorm::UserLoginResult JSONClient::loginOrLogout(const QString &path, const Qorm::UserLoginRequest &request)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    // A refusal carries its result in the error reply: the body is read whatever the status.
    const bool put = doPut(path, scope, JSON::VariantToJSON(request.toJSON()), reply, QString());
    Qorm::UserLoginResult result;
    if (reply.isEmpty())
        return result;
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.userType() == QMetaType::QVariantMap)
        result.fromJSON(value);
    else if (put)
        // A refusal keeps the failed request as its error; an answer that is no object is one.
        Requests::shaped(value, Requests::Shape::Object, scope);
    return result;
}

Qorm::UserLoginResult JSONClient::login(const Qorm::UserLoginRequest &request)
{
    return loginOrLogout(QStringLiteral("/login"), request);
}

Qorm::UserLoginResult JSONClient::logout(const Qorm::UserLoginRequest &request)
{
    return loginOrLogout(QStringLiteral("/logout"), request);
}

bool JSONClient::setServiceDetails(Qorm::Service service, const ServiceDetails &details)
{
    Util::JSONClientLastError scope(this);
    return doPut(QStringLiteral("/service-details/") + Qorm::nameFromService(service), scope,
        JSON::VariantToJSON(details.toJSON()));
}

QUuid JSONClient::createJob(const QString &path, const QByteArray &body)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(path, scope, body, reply))
        return QUuid();
    // The service answers the job's UUID as a JSON text; anything else names no job.
    const QUuid job(Requests::replyAs(reply, Requests::Shape::Text, scope).toString());
    if (job.isNull() && !didError())
        scope.set(QStringLiteral("Invalid reply"));
    return job;
}

QUuid JSONClient::createConfigurationJob(const QString &name, const QVariant &value)
{
    // "." and ".." would be resolved away by the URL layer and name another resource.
    if (Util::JSONClient::isDotSegment(name)) {
        Util::JSONClientLastError scope(this);
        qCWarning(lcLibrary).noquote() << "createConfigurationJob: invalid configuration name" << name;
        scope.set(QStringLiteral("invalid configuration name '%1'").arg(name));
        return QUuid();
    }
    const bool noValue = !value.isValid() || value.isNull();
    return createJob(setupPath + Requests::segment(name), noValue ? QByteArray() : JSON::VariantToJSON(value));
}

template<class Job>
Job JSONClient::readJob(const QString &path)
{
    Util::JSONClientLastError scope(this);
    Job job;
    QByteArray reply;
    if (!doGet(path, scope, reply))
        return job;
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (value.isValid())
        job.fromJSON(value);
    return job;
}

Qorm::DaemonConfigurationJob JSONClient::getConfigurationJob(const QUuid &job)
{
    return readJob<Qorm::DaemonConfigurationJob>(setupJobPath(job));
}

bool JSONClient::deleteConfigurationJob(const QUuid &job)
{
    Util::JSONClientLastError scope(this);
    return doDelete(setupJobPath(job), scope);
}

QList<NotificationData> JSONClient::getNotifications()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(QStringLiteral("/notifications"), scope, reply))
        return {};
    const QVariant value = Requests::replyAs(reply, Requests::Shape::ListOrObject, scope);
    if (!value.isValid())
        return {};
    QList<NotificationData> notifications;
    for (const QVariant &element : Requests::elementsOf(value)) {
        NotificationData notification;
        if (notification.fromJSON(element))
            notifications.append(notification);
    }
    return notifications;
}

QUuid JSONClient::createDatabaseBackupJob()
{
    return createJob(backupJobPath, QByteArray());
}

Qorm::BasicJob JSONClient::getDatabaseBackupJob(const QUuid &job)
{
    return readJob<Qorm::BasicJob>(backupJobPathOf(job));
}

bool JSONClient::deleteDatabaseBackupJob(const QUuid &job)
{
    Util::JSONClientLastError scope(this);
    return doDelete(backupJobPathOf(job), scope);
}

bool JSONClient::updateDatabaseBackupConfiguration(const Qorm::DatabaseBackupData &configuration)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPut(backupPath, scope, JSON::VariantToJSON(configuration.toJSON()), reply, QString());
}

Qorm::DatabaseBackupData JSONClient::getDatabaseBackupConfiguration()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    Qorm::DatabaseBackupData configuration;
    if (!doGet(backupPath, scope, reply))
        return configuration;
    // What the reply holds, as far as it reads; the reason a reading stops is the record's.
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (!value.isValid())
        return configuration;
    QString error;
    configuration.fromJSON(value, error);
    return configuration;
}

} // namespace Admin
