/*
 * Keeps one process-wide copy of the current metadata template, the template list, the custom
 * fields and the metadata mappings. The constructor loads them with blocking calls and then joins
 * the system-message bus, whose messages make it fetch the affected part again. The getters read
 * from this held state. A refetch that fails leaves the held data alone; a template reloaded
 * because of a message and a changed template list are announced by signals.
 */
#include "ui/customui/CustomUI.h"

#include "LibraryLogging.h"
#include "ui/customui/CustomUIImpl.h"
#include "ui/customui/TemplateMessages.h"

#include "database/core/DatabaseUtil.h"
#include "model/custom/CustomField.h"
#include "model/undo/QormSignals.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"

#include <QStringList>

namespace {

// Has to stay above optionRegistered: statics of one file are set up in order, and its lambda uses
// this string.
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

// The map is sorted by key; if two fields share a key, the later name wins.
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

} // namespace

// CustomUI

CustomUI *CustomUI::instance()
{
    static CustomUI provider;
    return &provider;
}

CustomUI::CustomUI(QObject *parent)
    : QObject(parent)
    , d(new CustomUIImpl(this))
{
}

// The implementation is a Qt child and goes with it.
CustomUI::~CustomUI() = default;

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
    // The first mapping with the format wins; no match gives an empty Maybe.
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

void CustomUI::setCurrentTemplate(int id)
{
    d->setCurrentTemplate(id);
}

void CustomUI::updateFields(const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    d->updateFields(fields);
}

// CustomUI::CustomUIImpl

CustomUI::CustomUIImpl::CustomUIImpl(CustomUI *owner)
    : QObject(owner)
    , owner(owner)
{
    // The template list has to come first, as chooseStartTemplate() searches it. The bus comes
    // last, so that a message finds the first fetches done.
    Metadata::JSONClient *client = QormAPI::client();
    templates = client->getUserCustomMetaDataConfigurationsBasicDetails();
    chooseStartTemplate();
    fields = client->allCustomMetaDataFields();
    mappings = client->getMetadataMappings(true, true);
    m_bus = SystemMessageHandler::instance();
    m_bus->installMessageHandler(this);
}

CustomUI::CustomUIImpl::~CustomUIImpl()
{
    // Null when the bus was destroyed first, as can happen at process exit.
    if (m_bus)
        m_bus->uninstallMessageHandler(this);
}

// A name on the command line beats the stored id, and the default template is the fallback for
// both. A name that matches nothing goes straight to the default; the stored id is not tried. With
// no default either, the configuration stays as constructed.
void CustomUI::CustomUIImpl::chooseStartTemplate()
{
    const CommandLineParser *parser = CommandLineParser::instance();
    if (parser->isOptionSet(templateOption)) {
        const QString name = parser->value(templateOption, QString()).toString();
        for (const Metadata::CustomMetaDataConfigurationBasicDetails &details : qAsConst(templates)) {
            if (details.name == name) {
                configuration = Qorm::CustomConfiguration(details.id);
                break;
            }
        }
    } else {
        const int stored = Settings::instance()->value(templateKey(), 0).toInt();
        if (Database::Util::isValidDatabaseID(stored))
            configuration = Qorm::CustomConfiguration(stored);
    }
    // A stored id can be well formed and still give no valid configuration; the default is then
    // taken.
    if (configuration.isValid())
        return;
    for (const Metadata::CustomMetaDataConfigurationBasicDetails &details : qAsConst(templates)) {
        if (details.isDefault) {
            configuration = Qorm::CustomConfiguration(details.id);
            break;
        }
    }
}

void CustomUI::CustomUIImpl::setCurrentTemplate(int id)
{
    // Choosing the current template again costs no fetch and no write.
    if (id == configuration.id())
        return;
    qCDebug(lcLibrary) << "CustomUI::setCurrentTemplate:" << id;
    configuration = Database::Util::isValidDatabaseID(id) ? Qorm::CustomConfiguration(id) : Qorm::CustomConfiguration();
    refetchFields();
    // The id is stored as given. One that is not valid is skipped by chooseStartTemplate() at the
    // next start, which then takes the default template.
    Settings::instance()->setValue(templateKey(), id, Settings::DefaultStore, Settings::Plain);
}

// The changed records are not copied into the held state: their allowed values are passed to
// setAllowedValues(), then the template and the fields are loaded again.
void CustomUI::CustomUIImpl::updateFields(const QList<Qorm::CustomMetaDataFieldData> &changed)
{
    qCDebug(lcLibrary) << "CustomUI::updateFields #fields" << changed.size();
    for (const Qorm::CustomMetaDataFieldData &record : changed) {
        QStringList texts;
        for (const Qorm::CustomMetaDataFieldValuesDataValue &value : record.allowedValues().values())
            texts << value.value();
        Qorm::CustomField field(record);
        field.setAllowedValues(texts);
    }
    if (Database::Util::isValidDatabaseID(configuration.id()))
        reloadConfiguration();
    refetchFields();
}

// read() decides from the name and value what to do and whether the message counts as handled; a
// refetch that fails does not change that answer.
bool CustomUI::CustomUIImpl::handleMessage(const QString &name, const QVariant &value)
{
    const TemplateMessages::Reading reading = TemplateMessages::read(name, value);
    switch (reading.action) {
    case TemplateMessages::Action::Ignore:
        break;
    // A message about a template other than the current one costs no reload.
    case TemplateMessages::Action::ReloadTemplate:
        // Announced only when there is something new to follow.
        if (reading.templateId == configuration.id() && reloadConfiguration())
            QormSignals::instance()->emitSignalTemplateChanged(reading.templateId);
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

bool CustomUI::CustomUIImpl::reloadConfiguration()
{
    // Built beside the held configuration and swapped in only when valid.
    const Qorm::CustomConfiguration reloaded(configuration.id());
    if (!reloaded.isValid()) {
        qCWarning(lcLibrary) << "CustomUI: could not reload template" << configuration.id() << "- keeping it";
        return false;
    }
    configuration = reloaded;
    return true;
}

void CustomUI::CustomUIImpl::refetchFields()
{
    Metadata::JSONClient *client = QormAPI::client();
    // Fetched into a local first, so an error cannot blank the held list. An empty answer without
    // an error does replace it.
    const QList<Qorm::CustomMetaDataFieldData> fetched = client->allCustomMetaDataFields();
    if (client->didError()) {
        qCWarning(lcLibrary) << "CustomUI: could not fetch the custom fields - keeping" << fields.size();
        return;
    }
    fields = fetched;
}

void CustomUI::CustomUIImpl::refetchTemplates()
{
    Metadata::JSONClient *client = QormAPI::client();
    const QList<Metadata::CustomMetaDataConfigurationBasicDetails> fetched
        = client->getUserCustomMetaDataConfigurationsBasicDetails();
    if (client->didError()) {
        qCWarning(lcLibrary) << "CustomUI: could not fetch the template list - keeping" << templates.size();
        return;
    }
    // The comparison includes order, so a list with the same templates in another order counts as
    // changed.
    if (fetched == templates)
        return;
    templates = fetched;
    emit owner->templatesChanged();
}

void CustomUI::CustomUIImpl::refetchMappings()
{
    Metadata::JSONClient *client = QormAPI::client();
    const QList<Qorm::MetadataMapping> fetched = client->getMetadataMappings(true, true);
    if (client->didError()) {
        qCWarning(lcLibrary) << "CustomUI: could not fetch the metadata mappings - keeping" << mappings.size();
        return;
    }
    mappings = fetched;
}

// CustomModelField

CustomModelField::CustomModelField(const Qorm::CustomMetaDataFieldData &record)
    : field(record)
    , name(field.name())
    , type(field.type())
    , key(field.key())
    , multipleSelection(field.isMultipleSelection())
{
    // The value's text is the key, so values are told apart by text alone.
    for (const Qorm::CustomMetaDataFieldValuesDataValue &value : field.allowedValues().values())
        valueImages.insert(value.value(), value.image());
}
