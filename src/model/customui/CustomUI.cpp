#include "model/customui/CustomUI.h"

#include "LibraryLogging.h"
#include "model/customui/CustomUIImpl.h"
#include "model/customui/TemplateMessages.h"

#include "database/core/DatabaseUtil.h"
#include "model/custom/CustomField.h"
#include "model/undo/QormSignals.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QStringList>

namespace {

const QString templateOption = QStringLiteral("template");

Settings::Key templateKey()
{
    static const Settings::Key key("template");
    return key;
}

// The option is known before the arguments are parsed.
const bool optionRegistered = [] {
    CommandLineParser::addOption(
        templateOption, QStringLiteral("Custom MetaData template to use"), QVariant::String, QString());
    return true;
}();

QMap<QString, QString> keysAndNames(
    const QList<Qorm::CustomMetaDataFieldData> &fields, Qorm::CustomMetaDataFieldData::Extends extends)
{
    QMap<QString, QString> map;
    for (const Qorm::CustomMetaDataFieldData &field : fields) {
        if (field.extends() == extends)
            map.insert(field.key(), field.name());
    }
    return map;
}

// Set once instance() has made it; only that provider's first load is announced on the hub.
CustomUI *processProvider = nullptr;

} // namespace

// CustomUI

CustomUI *CustomUI::instance()
{
    static CustomUI provider;
    processProvider = &provider;
    return &provider;
}

CustomUI::CustomUI(QObject *parent)
    : QObject(parent)
    , d(new CustomUIImpl(this))
{
}

// The implementation is a Qt child and goes with it.
CustomUI::~CustomUI() = default;

bool CustomUI::isLoaded() const
{
    return d->loaded;
}

bool CustomUI::isFetching() const
{
    return d->isFetching();
}

const Qorm::CustomConfiguration &CustomUI::configuration() const
{
    return d->configuration;
}

const QList<Qorm::CustomMetaDataFieldData> &CustomUI::fields() const
{
    return d->fields;
}

QList<Metadata::CustomMetaDataConfigurationBasicDetails> CustomUI::templates() const
{
    return d->templates;
}

const QList<Qorm::MetadataMapping> &CustomUI::metadataMappings() const
{
    return d->mappings;
}

Maybe<Qorm::MetadataMapping> CustomUI::metadataMappingForFormat(AssetIO::ImportExportFormat format) const
{
    for (const Qorm::MetadataMapping &mapping : qAsConst(d->mappings)) {
        if (mapping.baseFormat() == format)
            return mapping;
    }
    return Maybe<Qorm::MetadataMapping>();
}

QMap<QString, QString> CustomUI::fieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Extends extends) const
{
    return keysAndNames(d->fields, extends);
}

QMap<QString, QString> CustomUI::currentTemplateFieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Extends extends) const
{
    return keysAndNames(d->configuration.fields(extends), extends);
}

void CustomUI::setCurrentTemplate(int id, const std::function<void()> &applied)
{
    d->setCurrentTemplate(id, applied);
}

void CustomUI::updateFields(const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    d->updateFields(fields);
}

// CustomUI::CustomUIImpl

namespace {

// What picks the template current at start-up, read on the GUI thread.
struct StartChoice
{
    bool optionSet = false;
    QString name;
    int stored = 0;
};

struct FirstLoad
{
    QList<Metadata::CustomMetaDataConfigurationBasicDetails> templates;
    Qorm::CustomConfiguration configuration;
    QList<Qorm::CustomMetaDataFieldData> fields;
    QList<Qorm::MetadataMapping> mappings;
};

template<typename T>
struct Fetched
{
    QList<T> list;
    bool ok = false;
};

// The template reloaded (invalid when not asked or not loadable) and the fields fetched again.
struct Reload
{
    Qorm::CustomConfiguration configuration;
    Fetched<Qorm::CustomMetaDataFieldData> fields;
};

// The functions below run on a worker: they take and give values only.

Qorm::CustomConfiguration startTemplate(
    const StartChoice &choice, const QList<Metadata::CustomMetaDataConfigurationBasicDetails> &templates)
{
    Qorm::CustomConfiguration configuration;
    if (choice.optionSet) {
        for (const Metadata::CustomMetaDataConfigurationBasicDetails &details : templates) {
            if (details.name == choice.name) {
                configuration = Qorm::CustomConfiguration(details.id);
                break;
            }
        }
    } else if (Database::Util::isValidDatabaseID(choice.stored)) {
        configuration = Qorm::CustomConfiguration(choice.stored);
    }
    if (configuration.isValid())
        return configuration;
    for (const Metadata::CustomMetaDataConfigurationBasicDetails &details : templates) {
        if (details.isDefault) {
            configuration = Qorm::CustomConfiguration(details.id);
            break;
        }
    }
    return configuration;
}

Fetched<Qorm::CustomMetaDataFieldData> fetchFields()
{
    Metadata::JSONClient *client = QormAPI::client();
    Fetched<Qorm::CustomMetaDataFieldData> fetched;
    fetched.list = client->allCustomMetaDataFields();
    fetched.ok = !client->didError();
    return fetched;
}

} // namespace

CustomUI::CustomUIImpl::CustomUIImpl(CustomUI *owner)
    : QObject(owner)
    , owner(owner)
{
    m_bus = SystemMessageHandler::instance();
    m_bus->installMessageHandler(this);
    load();
}

CustomUI::CustomUIImpl::~CustomUIImpl()
{
    if (m_bus)
        m_bus->uninstallMessageHandler(this);
}

void CustomUI::CustomUIImpl::enqueue(Job job)
{
    m_jobs.enqueue(std::move(job));
    if (!m_running)
        next();
}

void CustomUI::CustomUIImpl::next()
{
    if (m_jobs.isEmpty()) {
        m_running = false;
        return;
    }
    m_running = true;
    const Job job = m_jobs.dequeue();
    job();
}

bool CustomUI::CustomUIImpl::isFetching() const
{
    return m_running;
}

void CustomUI::CustomUIImpl::load()
{
    StartChoice choice;
    const CommandLineParser *parser = CommandLineParser::instance();
    choice.optionSet = parser->isOptionSet(templateOption);
    if (choice.optionSet)
        choice.name = parser->value(templateOption, QString()).toString();
    else
        choice.stored = Settings::instance()->value(templateKey(), 0).toInt();
    enqueue([this, choice] {
        Thread::runInBackground(
            this,
            [choice] {
                Metadata::JSONClient *client = QormAPI::client();
                FirstLoad result;
                result.templates = client->getUserCustomMetaDataConfigurationsBasicDetails();
                result.configuration = startTemplate(choice, result.templates);
                result.fields = client->allCustomMetaDataFields();
                result.mappings = client->getMetadataMappings(true, true);
                return result;
            },
            [this](const FirstLoad &result) {
                templates = result.templates;
                configuration = result.configuration;
                fields = result.fields;
                mappings = result.mappings;
                loaded = true;
                qCDebug(lcLibrary) << "CustomUI: loaded" << templates.size() << "templates, current"
                                   << configuration.id();
                emit owner->templatesChanged();
                // Whoever was built before the load follows the template as after a switch.
                if (owner == processProvider && configuration.isValid())
                    QormSignals::instance()->emitSignalTemplateChanged(configuration.id());
                emit owner->loaded();
                next();
            });
    });
}

void CustomUI::CustomUIImpl::setCurrentTemplate(int id, const std::function<void()> &applied)
{
    enqueue([this, id, applied] {
        if (id == configuration.id()) {
            if (applied)
                applied();
            next();
            return;
        }
        qCDebug(lcLibrary) << "CustomUI::setCurrentTemplate:" << id;
        Thread::runInBackground(
            this,
            [id] {
                Reload result;
                if (Database::Util::isValidDatabaseID(id))
                    result.configuration = Qorm::CustomConfiguration(id);
                result.fields = fetchFields();
                return result;
            },
            [this, id, applied](const Reload &result) {
                configuration = result.configuration;
                if (result.fields.ok)
                    fields = result.fields.list;
                else
                    qCWarning(lcLibrary) << "CustomUI: could not fetch the custom fields - keeping" << fields.size();
                Settings::instance()->setValue(templateKey(), id, Settings::DefaultStore, Settings::Plain);
                if (applied)
                    applied();
                next();
            });
    });
}

void CustomUI::CustomUIImpl::updateFields(const QList<Qorm::CustomMetaDataFieldData> &changed)
{
    qCDebug(lcLibrary) << "CustomUI::updateFields #fields" << changed.size();
    enqueue([this, changed] {
        const int id = configuration.id();
        Thread::runInBackground(
            this,
            [changed, id] {
                for (const Qorm::CustomMetaDataFieldData &record : changed) {
                    QStringList texts;
                    for (const Qorm::CustomMetaDataFieldValuesDataValue &value : record.allowedValues().values())
                        texts << value.value();
                    Qorm::CustomField field(record);
                    field.setAllowedValues(texts);
                }
                Reload result;
                if (Database::Util::isValidDatabaseID(id))
                    result.configuration = Qorm::CustomConfiguration(id);
                result.fields = fetchFields();
                return result;
            },
            [this, id](const Reload &result) {
                if (Database::Util::isValidDatabaseID(id)) {
                    if (result.configuration.isValid())
                        configuration = result.configuration;
                    else
                        qCWarning(lcLibrary) << "CustomUI: could not reload template" << id << "- keeping it";
                }
                if (result.fields.ok)
                    fields = result.fields.list;
                else
                    qCWarning(lcLibrary) << "CustomUI: could not fetch the custom fields - keeping" << fields.size();
                emit owner->updated();
                next();
            });
    });
}

bool CustomUI::CustomUIImpl::handleMessage(const QString &name, const QVariant &value)
{
    const TemplateMessages::Reading reading = TemplateMessages::read(name, value);
    switch (reading.action) {
    case TemplateMessages::Action::Ignore:
        break;
    case TemplateMessages::Action::ReloadTemplate:
        reloadTemplate(reading.templateId);
        break;
    case TemplateMessages::Action::FetchTemplates:
        refetchTemplates();
        break;
    case TemplateMessages::Action::UnknownTemplate:
        qCWarning(lcLibrary) << "unhandled template message:" << name;
        break;
    case TemplateMessages::Action::FetchMappings:
        refetchMappings();
        break;
    }
    return reading.handled;
}

void CustomUI::CustomUIImpl::reloadTemplate(int id)
{
    // Compared with the template current when the job starts: a message during the first
    // load meets the template that load chose.
    enqueue([this, id] {
        if (id != configuration.id()) {
            next();
            return;
        }
        Thread::runInBackground(
            this, [id] { return Qorm::CustomConfiguration(id); },
            [this, id](const Qorm::CustomConfiguration &reloaded) {
                // Announced only when there is something new to follow.
                if (!reloaded.isValid()) {
                    qCWarning(lcLibrary) << "CustomUI: could not reload template" << id << "- keeping it";
                } else {
                    configuration = reloaded;
                    QormSignals::instance()->emitSignalTemplateChanged(id);
                }
                next();
            });
    });
}

void CustomUI::CustomUIImpl::refetchTemplates()
{
    enqueue([this] {
        Thread::runInBackground(
            this,
            [] {
                Metadata::JSONClient *client = QormAPI::client();
                Fetched<Metadata::CustomMetaDataConfigurationBasicDetails> fetched;
                fetched.list = client->getUserCustomMetaDataConfigurationsBasicDetails();
                fetched.ok = !client->didError();
                return fetched;
            },
            [this](const Fetched<Metadata::CustomMetaDataConfigurationBasicDetails> &fetched) {
                if (!fetched.ok) {
                    qCWarning(lcLibrary) << "CustomUI: could not fetch the template list - keeping" << templates.size();
                } else if (fetched.list != templates) {
                    templates = fetched.list;
                    emit owner->templatesChanged();
                }
                next();
            });
    });
}

void CustomUI::CustomUIImpl::refetchMappings()
{
    enqueue([this] {
        Thread::runInBackground(
            this,
            [] {
                Metadata::JSONClient *client = QormAPI::client();
                Fetched<Qorm::MetadataMapping> fetched;
                fetched.list = client->getMetadataMappings(true, true);
                fetched.ok = !client->didError();
                return fetched;
            },
            [this](const Fetched<Qorm::MetadataMapping> &fetched) {
                if (fetched.ok)
                    mappings = fetched.list;
                else
                    qCWarning(lcLibrary) << "CustomUI: could not fetch the metadata mappings - keeping"
                                         << mappings.size();
                next();
            });
    });
}

// CustomModelField

CustomModelField::CustomModelField(const Qorm::CustomMetaDataFieldData &record)
    : field(record)
    , name(field.name())
    , type(field.type())
    , key(field.key())
    , multipleSelection(field.isMultipleSelection())
{
    for (const Qorm::CustomMetaDataFieldValuesDataValue &value : field.allowedValues().values())
        valueImages.insert(value.value(), value.image());
}
