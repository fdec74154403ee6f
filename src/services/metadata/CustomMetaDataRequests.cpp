#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

namespace {

const QString configurationsPath = QStringLiteral("/custom_metadata_configurations");
const QString fieldsPath = QStringLiteral("/custom_metadata_fields");

QString fieldsWhere(const QString &key, const QString &value)
{
    QUrlQuery query;
    query.addQueryItem(key, value);
    return fieldsPath + Requests::querySuffix(query);
}

// A lookup adds no text of its own: a field it cannot read comes back as far as it was read.
Qorm::CustomMetaDataFieldData lookUpField(JSONClient &client, Util::JSONClientLastError &scope, const QString &path)
{
    return Requests::getOne<Qorm::CustomMetaDataFieldData>(client, scope, path, QString(), Requests::Refusal::Quiet);
}

} // namespace

Qorm::CustomMetaDataConfigurationData JSONClient::getCustomMetaDataConfiguration(int id, bool sort)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getCustomMetaDataConfiguration"), id);
    Qorm::CustomMetaDataConfigurationData configuration;
    if (id <= 0)
        return configuration;
    QByteArray reply;
    if (!doGet(QStringLiteral("%1/%2?sort=%3").arg(configurationsPath).arg(id).arg(Requests::trueFalse(sort)), scope,
            reply))
        return configuration;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!Requests::recordReply(reply, value, scope, Requests::RecordWords<Qorm::CustomMetaDataConfigurationData>::one))
        return configuration;
    // A template reads whatever keys it finds; what it read is taken as stored.
    configuration.fromJSON(value);
    configuration.clearDirty();
    return configuration;
}

QList<Qorm::CustomMetaDataConfigurationData> JSONClient::getUserCustomMetaDataConfigurations()
{
    return getUserCustomMetaDataConfigurations(QString());
}

QList<Qorm::CustomMetaDataConfigurationData> JSONClient::getUserCustomMetaDataConfigurations(const QString &user)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getUserCustomMetaDataConfigurations"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sort"), Requests::trueFalse(false));
    if (!user.isEmpty())
        query.addQueryItem(QStringLiteral("user"), user);
    return Requests::getList<Qorm::CustomMetaDataConfigurationData>(
        *this, scope, configurationsPath + Requests::querySuffix(query), QString());
}

QList<Qorm::CustomMetaDataConfigurationData> JSONClient::getAllCustomMetaDataConfigurations()
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getAllCustomMetaDataConfigurations"));
    return Requests::getList<Qorm::CustomMetaDataConfigurationData>(
        *this, scope, configurationsPath + QStringLiteral("?sort=false&all=true"), QString());
}

QList<CustomMetaDataConfigurationBasicDetails> JSONClient::getUserCustomMetaDataConfigurationsBasicDetails()
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getUserCustomMetaDataConfigurationsBasicDetails:"));
    QByteArray reply;
    if (!doGet(configurationsPath + QStringLiteral("?basic=true"), scope, reply))
        return {};
    return basicDetailsFromReply(reply, scope);
}

QList<CustomMetaDataConfigurationBasicDetails> JSONClient::getAllCustomMetaDataConfigurationsBasicDetails()
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getAllCustomMetaDataConfigurationsBasicDetails"));
    QByteArray reply;
    if (!doGet(configurationsPath + QStringLiteral("?basic=true&all=true"), scope, reply))
        return {};
    return basicDetailsFromReply(reply, scope);
}

bool JSONClient::createCustomMetaDataConfiguration(Qorm::CustomMetaDataConfigurationData &configuration)
{
    Util::JSONClientLastError scope(this);
    if (configuration.id() >= 1) {
        scope.set(QStringLiteral("Attempt to create an existing metadata configuration"));
        return false;
    }
    if (configuration.name().isEmpty()) {
        scope.set(QStringLiteral("Attempt to create a metadata configuration with no name"));
        return false;
    }
    return Requests::createWithRecordReply(*this, scope, QString(), configurationsPath, configuration, 0);
}

bool JSONClient::updateCustomMetaDataConfiguration(Qorm::CustomMetaDataConfigurationData &configuration)
{
    Util::JSONClientLastError scope(this);
    if (!configuration.isValid()) {
        scope.set(QStringLiteral("Attempt to update configuration with invalid id"));
        return false;
    }
    return Requests::update(*this, scope, QStringLiteral("API::updateCustomConfiguration:"),
        QStringLiteral("%1/%2").arg(configurationsPath).arg(configuration.id()), configuration);
}

bool JSONClient::deleteCustomMetaDataConfiguration(const Qorm::CustomMetaDataConfigurationData &configuration)
{
    Util::JSONClientLastError scope(this);
    if (!configuration.isValid()) {
        scope.set(QStringLiteral("Attempt to delete configuration with invalid id"));
        return false;
    }
    return Requests::remove(
        *this, scope, QString(), QStringLiteral("%1/%2").arg(configurationsPath).arg(configuration.id()));
}

bool JSONClient::createCustomMetaDataField(Qorm::CustomMetaDataFieldData &field)
{
    const auto writeId = [](Qorm::CustomMetaDataFieldData &created, int id) { created.setCustomFieldID(id); };
    const auto readBack = [this](int id) { return getCustomMetaDataField(id); };
    return Requests::create<Qorm::CustomMetaDataFieldData>(
               *this, QStringLiteral("API::createCustomMetaDataField:"), fieldsPath, field, writeId, readBack)
        && field.isValid();
}

Qorm::CustomMetaDataFieldData JSONClient::getCustomMetaDataField(int id)
{
    return getCustomMetaDataFieldInner(id);
}

Qorm::CustomMetaDataFieldData JSONClient::getCustomMetaDataField(const QUuid &uuid)
{
    return getCustomMetaDataFieldInner(uuidToStrippedString(uuid).toLatin1());
}

Qorm::CustomMetaDataFieldData JSONClient::getCustomMetaDataField(const QString &name)
{
    return getCustomMetaDataFieldInner(name);
}

Qorm::CustomMetaDataFieldData JSONClient::getCustomMetaDataFieldInner(const QVariant &key)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getCustomMetaDataField:"));
    switch (static_cast<int>(key.type())) {
    case QVariant::Int:
        if (key.toInt() <= 0)
            return {};
        return lookUpField(*this, scope, QStringLiteral("%1/%2").arg(fieldsPath).arg(key.toInt()));
    case QVariant::ByteArray: {
        const QUuid uuid(key.toByteArray());
        if (uuid.isNull())
            return {};
        return lookUpField(*this, scope, fieldsPath + QLatin1Char('/') + uuidToStrippedString(uuid));
    }
    case QVariant::String:
        return lookUpField(*this, scope, fieldsWhere(QStringLiteral("name"), key.toString()));
    default:
        return {};
    }
}

Qorm::CustomMetaDataFieldData JSONClient::getCustomMetaDataFieldDataByKey(const QString &key)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getCustomMetaDataFieldDataByKey"), key);
    if (key.isEmpty())
        return {};
    return lookUpField(*this, scope, fieldsWhere(QStringLiteral("db_key"), key));
}

QList<Qorm::CustomMetaDataFieldData> JSONClient::getCustomMetaDataFields()
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getCustomMetaDataFields:"));
    // Read unmarked: an update sends only what the user changes, not every field read.
    return Requests::getList<Qorm::CustomMetaDataFieldData>(*this, scope, fieldsPath, QString());
}

bool JSONClient::updateCustomMetaDataField(Qorm::CustomMetaDataFieldData &field, bool whole)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::updateCustomMetaDataField:"), field.name());
    if (!Requests::storedId(scope, "updateCustomMetaDataField", field.customFieldID()))
        return false;
    return Requests::update(*this, scope, QString(), QStringLiteral("%1/%2").arg(fieldsPath).arg(field.customFieldID()),
        field, whole ? 0 : 1);
}

bool JSONClient::deleteCustomMetaDataField(const Qorm::CustomMetaDataFieldData &field)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteCustomMetaDataField", field.customFieldID()))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteCustomMetaDataField:"),
        QStringLiteral("%1/%2").arg(fieldsPath).arg(field.customFieldID()));
}

QList<Qorm::CustomMetaDataFieldData> JSONClient::allCustomMetaDataFields()
{
    Util::JSONClientLastError scope(this);
    return allCustomMetaDataFields(QStringLiteral("all"), scope);
}

QList<Qorm::CustomMetaDataFieldData> JSONClient::allCustomMetaDataFields(
    const QString &extends, Util::JSONClientLastError &scope)
{
    Requests::logLabel(*this, QStringLiteral("API::allCustomMetaDataFields:"));
    QByteArray reply;
    if (!doGet(fieldsWhere(QStringLiteral("extends"), extends), scope, reply))
        return {};
    // One field stands for a list of one; any other reply than a list or a field (an error
    // object, a number, no JSON) gives none and "Invalid reply".
    return Requests::recordsFrom<Qorm::CustomMetaDataFieldData>(Requests::recordElements(
        reply, JSON::JSONToVariant(reply), scope, Requests::RecordWords<Qorm::CustomMetaDataFieldData>::many));
}

QList<Qorm::CustomMetaDataFieldData> JSONClient::allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Extends extends)
{
    // The service names log-entry fields "logging" here, though a field's own form says "logs".
    QString text;
    switch (extends) {
    case Qorm::CustomMetaDataFieldData::Assets:
        text = QStringLiteral("assets");
        break;
    case Qorm::CustomMetaDataFieldData::Logs:
        text = QStringLiteral("logging");
        break;
    case Qorm::CustomMetaDataFieldData::Markers:
        text = QStringLiteral("markers");
        break;
    default:
        text = QStringLiteral("all");
        break;
    }
    Util::JSONClientLastError scope(this);
    return allCustomMetaDataFields(text, scope);
}

} // namespace Metadata
