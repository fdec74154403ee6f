#pragma once

#include "model/custom/CustomConfiguration.h"
#include "records/mappings/ImportExportFormat.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "services/metadata/CustomMetaDataConfigurationBasicDetails.h"
#include "util/core/Maybe.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The process-wide provider of the custom-metadata vocabulary: the current template, the
// templates the user may choose from, every custom field of the system and the mappings that
// may be used for a manual import. It follows the metadata service's template and mapping
// messages on the system-message bus. GUI thread only. Its reads of the service run on a worker
// one after another, in the order asked, and their results are applied from the event loop;
// until the first load ends everything reads as empty.
class CustomUI : public QObject
{
    Q_OBJECT

public:
    class CustomUIImpl;

    // Made on first use, without a parent, and kept until the process ends.
    static CustomUI *instance();

    // A provider of its own; it starts fetching everything and joins the bus. A message that
    // arrives while a fetch runs is acted on after it.
    explicit CustomUI(QObject *parent = nullptr);
    ~CustomUI() override;

    // The first load (template list, current template, fields, mappings) has been applied.
    bool isLoaded() const;
    // Some fetch is queued or waiting for the service.
    bool isFetching() const;

    // Invalid when there is no current template.
    const Qorm::CustomConfiguration &configuration() const;
    // Every field, whatever it extends.
    const QList<Qorm::CustomMetaDataFieldData> &fields() const;
    // In the service's order.
    QList<Metadata::CustomMetaDataConfigurationBasicDetails> templates() const;
    // Enabled and allowed for a manual import.
    const QList<Qorm::MetadataMapping> &metadataMappings() const;
    // The first mapping with that base format; absent (holding an empty mapping) when none.
    Maybe<Qorm::MetadataMapping> metadataMappingForFormat(AssetIO::ImportExportFormat format) const;

    // Key to name; when two fields share a key the later one's name wins.
    QMap<QString, QString> fieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Extends extends) const;
    QMap<QString, QString> currentTemplateFieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Extends extends) const;

    // Loads the template, refetches the fields and stores the choice, after whatever is already
    // being fetched; then applied() runs. Announces nothing, the caller (the undo command) does.
    // The id current by then does nothing at all but call applied().
    void setCurrentTemplate(int id, const std::function<void()> &applied = {});
    // Writes the allowed values of each field to the service, then reloads the current
    // template and the fields; updated() follows.
    void updateFields(const QList<Qorm::CustomMetaDataFieldData> &fields);

signals:
    // The template list changed; also once the first load has been applied.
    void templatesChanged();
    // The first load has been applied, after templatesChanged().
    void loaded();
    // An updateFields() has been applied.
    void updated();

private:
    CustomUIImpl *d;
};

// One custom field as an item model's column: the field and what the column reads of it.
struct CustomModelField
{
    CustomModelField() = default;
    explicit CustomModelField(const Qorm::CustomMetaDataFieldData &field);

    Qorm::CustomMetaDataFieldData field;
    QString name;
    QVariant::Type type = QVariant::Invalid;
    QString key;
    bool multipleSelection = false;
    // By allowed value text; a later value with the same text wins.
    QMap<QString, QImage> valueImages;
};
