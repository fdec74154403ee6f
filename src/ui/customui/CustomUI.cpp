#include "ui/customui/CustomUI.h"

CustomUI *CustomUI::instance()
{
    static CustomUI provider;
    return &provider;
}

CustomUI::CustomUI(QObject *parent)
    : QObject(parent)
    , d(nullptr)
{
}

CustomUI::~CustomUI() = default;

namespace {
const Qorm::CustomConfiguration &noConfiguration()
{
    static const Qorm::CustomConfiguration none;
    return none;
}
const QList<Qorm::CustomMetaDataFieldData> &noFields()
{
    static const QList<Qorm::CustomMetaDataFieldData> none;
    return none;
}
const QList<Qorm::MetadataMapping> &noMappings()
{
    static const QList<Qorm::MetadataMapping> none;
    return none;
}
} // namespace

const Qorm::CustomConfiguration &CustomUI::configuration() const
{
    return noConfiguration();
}

const QList<Qorm::CustomMetaDataFieldData> &CustomUI::fields() const
{
    return noFields();
}

QList<Metadata::CustomMetaDataConfigurationBasicDetails> CustomUI::templates() const
{
    return {};
}

const QList<Qorm::MetadataMapping> &CustomUI::metadataMappings() const
{
    return noMappings();
}

Maybe<Qorm::MetadataMapping> CustomUI::metadataMappingForFormat(AssetIO::ImportExportFormat) const
{
    return Maybe<Qorm::MetadataMapping>();
}

QMap<QString, QString> CustomUI::fieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Extends) const
{
    return {};
}

QMap<QString, QString> CustomUI::currentTemplateFieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Extends) const
{
    return {};
}

void CustomUI::setCurrentTemplate(int) { }

void CustomUI::updateFields(const QList<Qorm::CustomMetaDataFieldData> &) { }

CustomModelField::CustomModelField(const Qorm::CustomMetaDataFieldData &record)
    : field(record)
{
}
