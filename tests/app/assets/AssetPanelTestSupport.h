#pragma once

// The metadata panel's tables and model, and the settings it keeps, for the panel tests.

#include "app/assets/AssetMetaDataPanel.h"
#include "app/assets/AssetMetaDataUI.h"
#include "ui/assetmetadata/AssetMetaDataModel.h"
#include "util/settings/Settings.h"

#include <QSortFilterProxyModel>
#include <QTableView>

namespace PanelTest {

inline const char *const toggleKeys[]
    = {"meta-data/duration-as-timecode", "meta-data/in-out-as-timecode", "meta-data/rate-as-fields"};

inline void clearToggles()
{
    for (const char *key : toggleKeys)
        Settings::instance()->remove(Settings::Key(key));
}

inline bool storedToggle(const char *key)
{
    return Settings::instance()->value(Settings::Key(key), false).toBool();
}

inline QList<QTableView *> tables(const AssetMetaData::Panel &panel)
{
    AssetMetaData::UIWrapper *ui = panel.ui();
    return {ui->fileTableView(), ui->videoAudioTableView(), ui->timecodeTableView(), ui->otherTableView()};
}

inline AssetMetaData::Model *model(const AssetMetaData::Panel &panel)
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(panel.ui()->fileTableView()->model());
    return proxy ? qobject_cast<AssetMetaData::Model *>(proxy->sourceModel()) : nullptr;
}

// The index of a field's value cell in the table that shows it.
inline QModelIndex cellOf(QTableView *table, int field)
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(table->model());
    auto *source = qobject_cast<AssetMetaData::Model *>(proxy->sourceModel());
    return proxy->mapFromSource(source->index(field, 1));
}

} // namespace PanelTest
