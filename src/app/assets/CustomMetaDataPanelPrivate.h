/*
 * Holds what stands behind the custom metadata panel: the asset, the read-only flag and the
 * editors with their labels and warning icons. The panel reaches it through its d pointer, and it
 * reaches the panel through owner. Its slots take up edits, asset changes and template changes.
 */
#pragma once

#include "CustomMetaDataPanel.h"

#include "database/core/Field.h"
#include "records/metadata/CustomMetaDataUIGrid.h"

#include <QList>
#include <QMap>
#include <QObject>

class CustomUIStackedWidget;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class WarningIcon;

class CustomMetaData::Panel::PanelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit PanelPrivate(Panel *owner);
    ~PanelPrivate() override;

    // The editor's read-only state from the panel's flag and the asset.
    void applyReadOnly(CustomUIStackedWidget *editor) const;
    void addCustomFieldGroup(const Qorm::CustomMetaDataUILayout &group);
    void updateRequiredWarnings();
    void connectEditors(bool connected);
    bool hasValidAsset() const;
    void deleteEditors();

    bool readOnly = false;
    Panel *owner;
    bool rightToLeft = false;
    bool browseCommentSearch = false;
    // Null while the panel shows no asset.
    Qorm::AssetPtr asset;
    QList<CustomUIStackedWidget *> editors;
    QList<QLabel *> labels;
    // Looked up by editor, so that a warning can be found from the field it belongs to.
    QMap<CustomUIStackedWidget *, WarningIcon *> warnings;

    // The form "CustomMetaDataTray".
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QVBoxLayout *vBoxLayout_file = nullptr;
    QLabel *label = nullptr;
    QGridLayout *innerLayout = nullptr;

public slots:
    void onCustomFieldEdited();
    void onAssetChanged(Qorm::Field field);
    void onTemplateChanged();

private:
    void setupUi();
};
