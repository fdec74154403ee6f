#include "LibraryLogging.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Admin {

namespace {

const QString mountTestPath = QStringLiteral("/mount/test/");
const QString typesPath = QStringLiteral("/mediaspaces/types");
const QString credentialsPath = QStringLiteral("/mediaspaces/credentials");

// The list a reply holds; anything else holds none ("Invalid reply").
QVariantList listOf(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    return Requests::replyAs(reply, Requests::Shape::List, scope).toList();
}

} // namespace

QUuid JSONClient::testThirdPartyMount(const Qorm::MediaSpaceData &mediaSpace, bool admin)
{
    return testThirdPartyMount(mediaSpace.id(), admin);
}

QUuid JSONClient::testThirdPartyMount(int mediaSpaceId, bool admin)
{
    Util::JSONClientLastError scope(this);
    if (mediaSpaceId <= 0)
        return QUuid();
    QString path = mountTestPath + QString::number(mediaSpaceId);
    if (admin)
        path += QStringLiteral("?admin=true");
    QByteArray reply;
    if (!doPost(path, scope, QByteArray(), reply))
        return QUuid();
    // The test's UUID comes as a JSON text, braces optional; anything else names no test.
    const QUuid test(Requests::replyAs(reply, Requests::Shape::Text, scope).toString());
    if (test.isNull() && !didError())
        scope.set(QStringLiteral("Invalid reply"));
    return test;
}

bool JSONClient::deleteThirdPartyMountTest(QUuid test)
{
    Util::JSONClientLastError scope(this);
    return doDelete(mountTestPath + uuidToStrippedString(test), scope);
}

Maybe<Transfer::ConnectTestResult> JSONClient::getThirdPartyMountTest(QUuid test)
{
    Util::JSONClientLastError scope(this);
    if (test.isNull())
        return {};
    QByteArray reply;
    if (!doGet(mountTestPath + uuidToStrippedString(test), scope, reply))
        return {};
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (!value.isValid())
        return {};
    Transfer::ConnectTestResult result;
    result.fromJSON(value);
    return result;
}

Maybe<QList<Qorm::ClientPackage>> JSONClient::clientPackages(QHostAddress host)
{
    const QString path = QStringLiteral("/clients");
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    bool read = false;
    if (host.isNull()) {
        read = doGet(path, scope, reply);
    } else {
        // The login asks the server it logs in to before the monitor knows it: that host, with
        // this client's certificate rule and time-out, the failure in the last error.
        const Requests::DirectHost direct(m_address, m_useGateway, m_retry, host);
        read = doGet(path, scope, reply);
        if (!read)
            qCWarning(lcLibrary).noquote() << "get:" << path << "failed" << getError();
    }
    if (!read)
        return {};
    // A reply that is no list is no answer: absent, as a failed request.
    const QVariant value = Requests::replyAs(reply, Requests::Shape::List, scope);
    if (!value.isValid())
        return {};
    QList<Qorm::ClientPackage> packages;
    for (const QVariant &element : value.toList()) {
        Qorm::ClientPackage package;
        package.fromJSON(element);
        packages.append(package);
    }
    return packages;
}

QList<Qorm::MediaSpaceType> JSONClient::storageTypes(bool all)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(all ? typesPath + QStringLiteral("?all=true") : typesPath, scope, reply))
        return {};
    QList<Qorm::MediaSpaceType> types;
    for (const QString &text : Requests::replyAs(reply, Requests::Shape::List, scope).toStringList())
        types.append(Qorm::typeFromString(text));
    return types;
}

QList<Qorm::MediaSpaceType> JSONClient::supportedStorageTypes()
{
    return storageTypes(false);
}

QList<Qorm::MediaSpaceType> JSONClient::allStorageTypes()
{
    return storageTypes(true);
}

QList<Qorm::MediaSpaceTypeAndVendor> JSONClient::storageTypesAndVendors(bool all, bool names)
{
    Util::JSONClientLastError scope(this);
    Requests::Items items {{QStringLiteral("vendors"), QStringLiteral("true")}};
    Requests::addIf(items, names, QStringLiteral("names"));
    Requests::addIf(items, all, QStringLiteral("all"));
    QByteArray reply;
    if (!doGet(Requests::withQuery(typesPath, items), scope, reply))
        return {};
    QList<Qorm::MediaSpaceTypeAndVendor> pairs;
    for (const QVariant &element : Requests::replyAs(reply, Requests::Shape::List, scope).toList()) {
        Qorm::MediaSpaceTypeAndVendor pair;
        pair.fromJSON(element);
        pairs.append(pair);
    }
    return pairs;
}

QList<Qorm::MediaSpaceTypeAndVendor> JSONClient::allStorageTypesAndVendors()
{
    return storageTypesAndVendors(true, true);
}

Qorm::MediaSpaceConfigurationData JSONClient::storageTypeCredentialsPropertyDescription(
    Qorm::MediaSpaceType type, Qorm::MediaSpaceVendor vendor)
{
    Util::JSONClientLastError scope(this);
    // The database names hold only lower-case letters, digits and "_".
    QString path = credentialsPath + QStringLiteral("?type=") + Qorm::stringFromType(type);
    if (vendor != Qorm::VendorNone)
        path += QStringLiteral("&vendor=") + Qorm::stringFromVendor(vendor);
    QByteArray reply;
    Qorm::MediaSpaceConfigurationData configuration;
    if (!doGet(path, scope, reply))
        return configuration;
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (value.isValid())
        configuration.fromJSON(value.toMap());
    return configuration;
}

QList<Qorm::MediaSpaceConfigurationData> JSONClient::allSupportedStorageTypeCredentialsPropertyDescription()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(credentialsPath, scope, reply))
        return {};
    QList<Qorm::MediaSpaceConfigurationData> configurations;
    for (const QVariant &element : listOf(reply, scope)) {
        Qorm::MediaSpaceConfigurationData configuration;
        if (configuration.fromJSON(element))
            configurations.append(configuration);
    }
    return configurations;
}

} // namespace Admin
