#pragma once

// What the custom metadata panel's tests share: templates with UI groups on the metadata
// stand-in, a live clip whose asset writes go to it, and where an editor sits in the panel.

#include "CustomUIWait.h"
#include "LocalServices.h"
#include "TestMetadataService.h"

#include "app/assets/CustomMetaDataPanel.h"
#include "model/assets/Clip.h"
#include "model/customui/CustomUI.h"
#include "model/undo/QormSignals.h"
#include "records/assets/ClipData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "services/metadata/QormAPI.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "util/settings/Settings.h"

#include <QGridLayout>
#include <QLabel>
#include <QPoint>
#include <QTemporaryDir>

#include <memory>

namespace CustomPanelTest {

using Qorm::CustomMetaDataFieldData;

const QString templatesCollection = QStringLiteral("custom_metadata_configurations");
const QString fieldsCollection = QStringLiteral("custom_metadata_fields");
const QString assetsCollection = QStringLiteral("assets");
const int assetId = 50;

// The template "News" (4): "Story" (group 1) holds Reporter (required) and Place on its first
// line and Rating below; "Technical" (group 2) holds Checked (required, no label page) and Notes
// (a table, no label); Extra has no group; Tags takes several values; Blob (bytes) has no editor;
// Shot is a log field. "Stacked" (5): two fields at row 0, column 0 of one group. "Logs only" (6): no asset field.
struct FieldSpec
{
    int id;
    const char *key;
    const char *name;
    QVariant::Type type;
    int group;
    int row;
    int column;
    bool required;
    bool showLabel;
    CustomMetaDataFieldData::Extends extends;
    QStringList allowed;
    bool multiple;
};

inline QList<FieldSpec> fieldSpecs()
{
    const auto assets = CustomMetaDataFieldData::Assets;
    return {
        {1, "reporter", "Reporter", QVariant::String, 1, 0, 0, true, true, assets, {}, false},
        {2, "place", "Place", QVariant::String, 1, 0, 1, false, true, assets, {"Studio", "Street"}, false},
        {3, "rating", "Rating", QVariant::Int, 1, 1, 0, false, true, assets, {}, false},
        {4, "checked", "Checked", QVariant::Bool, 2, 1, 0, true, true, assets, {}, false},
        {5, "notes", "Notes", QVariant::Map, 2, 2, 0, false, false, assets, {}, false},
        {6, "extra", "Extra", QVariant::Double, -1, 0, 0, false, true, assets, {}, false},
        {7, "tags", "Tags", QVariant::String, 1, 3, 0, false, true, assets, {"a", "b"}, true},
        {8, "shot", "Shot", QVariant::String, 1, 4, 0, false, true, CustomMetaDataFieldData::Logs, {}, false},
        {9, "first", "First", QVariant::String, 3, 0, 0, false, true, assets, {}, false},
        {10, "second", "Second", QVariant::String, 3, 0, 0, false, true, assets, {}, false},
        {11, "blob", "Blob", QVariant::ByteArray, 1, 5, 0, false, true, assets, {}, false},
    };
}

inline CustomMetaDataFieldData fieldRecord(const FieldSpec &spec)
{
    CustomMetaDataFieldData field;
    field.setCustomFieldID(spec.id);
    field.setDatabaseColumnName(QString::fromLatin1(spec.key));
    field.setName(QString::fromLatin1(spec.name));
    field.setType(spec.type);
    field.setExtends(spec.extends);
    field.setRequiredField(spec.required);
    field.setMultipleSelection(spec.multiple);
    field.setUIGroup(spec.group);
    field.setUIGroupRow(spec.row);
    field.setUIGroupColumn(spec.column);
    field.setUIGroupShowLabel(spec.showLabel);
    if (!spec.allowed.isEmpty()) {
        QList<Qorm::CustomMetaDataFieldValuesDataValue> values;
        int id = spec.id * 100;
        for (const QString &text : spec.allowed)
            values << Qorm::CustomMetaDataFieldValuesDataValue(id++, text, QImage());
        Qorm::CustomMetaDataFieldValuesData allowed;
        allowed.setID(spec.id * 10);
        allowed.setValues(values);
        field.setAllowedValues(allowed);
    }
    field.clearDirty();
    return field;
}

inline Qorm::CustomMetaDataUIGroupData group(int id, const QString &name, int row, int column)
{
    Qorm::CustomMetaDataUIGroupData group;
    group.fromJSON(QVariantMap {{"custom_metadata_group_id", id}, {"name", name}, {"row", row}, {"column", column},
        {"row_span", 1}, {"column_span", 1}});
    return group;
}

inline QVariantMap templateRecord(int id, const QString &name, const QList<int> &fieldIds)
{
    Qorm::CustomMetaDataConfigurationData data;
    data.setConfigurationID(id);
    data.setName(name);
    QList<CustomMetaDataFieldData> fields;
    for (const FieldSpec &spec : fieldSpecs()) {
        if (fieldIds.contains(spec.id))
            fields << fieldRecord(spec);
    }
    data.setFields(fields);
    data.setUIGrouping({group(1, QStringLiteral("Story"), 0, 0), group(2, QStringLiteral("Technical"), 0, 1),
        group(3, QStringLiteral("Stack"), 1, 0)});
    return data.toJSON(0).toMap();
}

// The stand-in, the client and the settings file, set up once per test executable; the
// process-wide template provider starts on template 4.
class Environment
{
public:
    bool start()
    {
        if (!m_folder.isValid() || !m_service.start())
            return false;
        Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf")));
        TestMetadata::routeServicesToLocalHost();
        m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
        QormAPI::setClientForTesting(m_client.get());
        m_service.setIdKey(fieldsCollection, QStringLiteral("custom_field_id"));
        m_service.setIdKey(templatesCollection, QStringLiteral("configuration_id"));
        for (const FieldSpec &spec : fieldSpecs())
            m_service.put(fieldsCollection, spec.id, fieldRecord(spec).toJSON(0).toMap());
        m_service.put(templatesCollection, 4, templateRecord(4, QStringLiteral("News"), {1, 2, 3, 4, 5, 6, 7, 8, 11}));
        m_service.put(templatesCollection, 5, templateRecord(5, QStringLiteral("Stacked"), {9, 10}));
        m_service.put(templatesCollection, 6, templateRecord(6, QStringLiteral("Logs only"), {8}));
        Settings::instance()->setValue(Settings::Key("template"), 4);
        return CustomUIWait::settled() && CustomUI::instance()->configuration().id() == 4;
    }
    void stop() { QormAPI::setClientForTesting(nullptr); }

    // Makes the template current and announces it, as the template command does.
    bool useTemplate(int id) { return CustomUIWait::use(id, true); }

    // A clip whose asset holds the values; the stand-in holds its asset record.
    Qorm::ClipPtr clip(const QVariantMap &values)
    {
        Qorm::ClipData data;
        data.setClipID(70);
        data.assetData().setAssetID(assetId);
        data.assetData().setCustomData(values);
        data.clearDirty();
        data.assetData().clearDirty();
        m_service.put(assetsCollection, assetId, QVariantMap {{"id", assetId}});
        m_service.server().clearRequests();
        return Qorm::ClipPtr(new Qorm::Clip(data, false));
    }

    // The asset writes the stand-in took: the bodies of the PUTs of the asset.
    QList<QByteArray> assetWrites()
    {
        QList<QByteArray> bodies;
        for (const TestHttp::Request &request : m_service.server().requests()) {
            if (request.method == "PUT" && request.path.startsWith(QStringLiteral("/assets/%1").arg(assetId)))
                bodies << request.body;
        }
        return bodies;
    }
    int requestCount() { return m_service.server().requestCount(); }
    TestMetadataService &service() { return m_service; }

private:
    QTemporaryDir m_folder;
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

inline CustomUIStackedWidget *editorNamed(QWidget *panel, const QString &name)
{
    for (auto *editor : panel->findChildren<CustomUIStackedWidget *>()) {
        if (editor->field().name() == name)
            return editor;
    }
    return nullptr;
}

// Where a widget sits: the group's header text, and its row and column in the group's grid.
struct Place
{
    QString group;
    int row = -1;
    int column = -1;
};

inline Place placeOf(QWidget *panel, QWidget *widget)
{
    auto *inner = panel->findChild<QGridLayout *>(QStringLiteral("innerLayout"));
    if (!inner)
        return Place();
    for (int i = 0; i < inner->count(); ++i) {
        QLayout *box = inner->itemAt(i)->layout();
        if (!box || box->count() == 0)
            continue;
        auto *grid = qobject_cast<QGridLayout *>(box->itemAt(0)->layout());
        if (!grid)
            continue;
        const int index = grid->indexOf(widget);
        if (index < 0)
            continue;
        Place place;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(index, &place.row, &place.column, &rowSpan, &columnSpan);
        if (auto *header = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget()))
            place.group = header->text();
        return place;
    }
    return Place();
}

} // namespace CustomPanelTest
