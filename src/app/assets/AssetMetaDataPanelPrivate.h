/*
 * Holds the state behind the metadata panel: the entry, the model over it, the built layout and
 * the slots that follow their changes.
 */
#pragma once

#include "AssetMetaDataPanel.h"

#include "database/core/Field.h"

#include <QModelIndex>
#include <QObject>

#include <memory>

class QTableView;

namespace AssetMetaData {

class Model;

class Panel::PanelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit PanelPrivate(Panel *panel);
    ~PanelPrivate() override;

    QList<QTableView *> tables() const;
    void setAsset(const AssetEntry &entry);
    void buildLayout(int layout);
    void configureTable(QTableView *table);
    void attachModels();
    void fitTable(QTableView *table);

    AssetEntry entry;
    std::unique_ptr<UIWrapper> ui;
    Panel *owner;
    // Null until the first setAsset, then replaced by each one.
    Model *model = nullptr;
    // 0 matches neither layout, so the first buildLayout is not taken for a repeat.
    int layout = 0;
    bool readOnly = false;
    const bool commentSearch;

public slots:
    void onAssetChanged(Qorm::Field field);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
};

} // namespace AssetMetaData
