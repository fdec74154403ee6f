#pragma once
// The current template of the models' tests, served by the metadata stand-in: template 4
// (the default) has a text, a map and a date asset field and a log field, 5 one asset field, 6
// two other asset fields; template 0 is none. use() makes one current and announces it as the
// undo commands do.

#include "CustomUIWait.h"
#include "LocalServices.h"
#include "TestMetadataService.h"

#include "model/customui/CustomUI.h"
#include "model/undo/QormSignals.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "services/metadata/QormAPI.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>

#include <memory>

namespace StandInTemplates {

// Named by its key in capitals.
inline Qorm::CustomMetaDataFieldData field(int id, const QString &key, QVariant::Type type,
    Qorm::CustomMetaDataFieldData::Extends extends = Qorm::CustomMetaDataFieldData::Assets)
{
    Qorm::CustomMetaDataFieldData data;
    data.setCustomFieldID(id);
    data.setDatabaseColumnName(key);
    data.setName(key.toUpper());
    data.setType(type);
    data.setExtends(extends);
    data.clearDirty();
    return data;
}

inline QVariantMap templateRecord(int id, bool isDefault, const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    Qorm::CustomMetaDataConfigurationData data;
    data.setConfigurationID(id);
    data.setName(QStringLiteral("Template %1").arg(id));
    data.setDefault(isDefault);
    data.setFields(fields);
    return data.toJSON(0).toMap();
}

class Service
{
public:
    // False when the stand-in could not start or the provider did not load template 4.
    bool start()
    {
        return startLoading(0) && CustomUIWait::settled() && CustomUI::instance()->configuration().id() == 4;
    }

    // The same without waiting for the provider's load, with every reply that much late.
    bool startLoading(int replyDelayMs)
    {
        if (!m_settings.isValid())
            return false;
        Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
        if (!m_service.start())
            return false;
        TestMetadata::routeServicesToLocalHost();
        m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
        QormAPI::setClientForTesting(m_client.get());
        const QString fields = QStringLiteral("custom_metadata_fields");
        const QString templates = QStringLiteral("custom_metadata_configurations");
        m_service.setIdKey(fields, QStringLiteral("custom_field_id"));
        m_service.setIdKey(templates, QStringLiteral("configuration_id"));
        m_service.setIdKey(QStringLiteral("metadata/mappings"), QStringLiteral("metadata_mapping_id"));
        using F = Qorm::CustomMetaDataFieldData;
        const F reporter = field(1, QStringLiteral("reporter"), QVariant::String, F::Assets);
        const F extra = field(2, QStringLiteral("extra"), QVariant::Map, F::Assets);
        const F shotDate = field(3, QStringLiteral("shot_date"), QVariant::Date, F::Assets);
        const F shot = field(4, QStringLiteral("shot"), QVariant::String, F::Logs);
        const F weather = field(5, QStringLiteral("weather"), QVariant::String, F::Assets);
        const F mood = field(6, QStringLiteral("mood"), QVariant::String, F::Assets);
        const F crew = field(7, QStringLiteral("crew"), QVariant::StringList, F::Assets);
        for (const F &each : {reporter, extra, shotDate, shot, weather, mood, crew})
            m_service.put(fields, each.customFieldID(), each.toJSON(0).toMap());
        m_service.put(templates, 4, templateRecord(4, true, {reporter, extra, shotDate, shot}));
        m_service.put(templates, 5, templateRecord(5, false, {weather}));
        m_service.put(templates, 6, templateRecord(6, false, {mood, crew}));
        m_service.setUserTemplates({4, 5, 6});
        for (int i = 0; i < m_mappings.size(); ++i)
            m_service.put(QStringLiteral("metadata/mappings"), i + 1, m_mappings.at(i));
        CommandLineParser::resetForTesting();
        CommandLineParser::addOption(
            QStringLiteral("template"), QStringLiteral("Custom MetaData template to use"), QVariant::String, QString());
        CommandLineParser::instance()->parse(QStringList {QStringLiteral("zuredi")});
        m_service.setReplyDelay(replyDelayMs);
        CustomUI::instance();
        return true;
    }

    void stop() { QormAPI::setClientForTesting(nullptr); }

    // For tests that keep more records (templates, fields, markers) on the same stand-in.
    TestMetadataService &service() { return m_service; }

    // Puts the fields and a template of them on the stand-in, and offers it to the user beside
    // 4, 5 and 6.
    void putTemplate(int id, const QList<Qorm::CustomMetaDataFieldData> &fields)
    {
        for (const Qorm::CustomMetaDataFieldData &each : fields)
            m_service.put(QStringLiteral("custom_metadata_fields"), each.customFieldID(), each.toJSON(0).toMap());
        m_service.put(QStringLiteral("custom_metadata_configurations"), id, templateRecord(id, false, fields));
        m_offered << id;
        m_service.setUserTemplates(m_offered);
    }

    // A metadata mapping the service holds from its start, enabled and offered for manual import,
    // so that the provider's first load takes it. Call before start().
    void addMapping(Qorm::MetadataMapping mapping)
    {
        mapping.setMetadataMappingID(m_mappings.size() + 1);
        mapping.setIsEnabled(true);
        mapping.setAllowManualImport(true);
        m_mappings << mapping.toJSON(0).toMap();
    }

    // 0 leaves no current template. Waits for the provider to hold it.
    static bool use(int id) { return CustomUIWait::use(id, true); }

private:
    QTemporaryDir m_settings;
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    QList<int> m_offered {4, 5, 6};
    QList<QVariantMap> m_mappings;
};

} // namespace StandInTemplates
