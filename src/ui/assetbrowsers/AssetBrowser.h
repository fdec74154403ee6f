#pragma once

#include "model/entries/AssetEntry.h"
#include "records/mediaspaces/MediaSpaceData.h"

#include <QWidget>

#include <functional>

class AssetDataStore;
class MediaMetaDataAssetModel;
class QListView;

namespace Search {
class Description;
}

// Lists the assets of a media space, or the results of a search, through the browser stores and
// their item model; activating a row chooses its asset. GUI thread only.
class AssetBrowser : public QWidget
{
    Q_OBJECT

public:
    // Each makes the store of what is shown, with the given Qt parent; the stores of the asset
    // provider unless a test gives others. A null store shows nothing.
    using SpaceStoreMaker = std::function<AssetDataStore *(const Qorm::MediaSpaceData &, QObject *)>;
    using SearchStoreMaker = std::function<AssetDataStore *(const Search::Description &, QObject *)>;

    explicit AssetBrowser(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AssetBrowser() override;

    void setStoreMakers(SpaceStoreMaker space, SearchStoreMaker search);

    // An empty record (no media space) shows nothing.
    void setMediaSpace(const Qorm::MediaSpaceData &space);
    Qorm::MediaSpaceData mediaSpace() const;
    // The entry of the current row, an empty entry when there is none.
    AssetEntry currentEntry() const;
    QListView *view() const;

public slots:
    void setSearch(const Search::Description &description);

signals:
    void entryChosen(AssetEntry entry);

private:
    void show(AssetDataStore *store);

    SpaceStoreMaker m_spaceStores;
    SearchStoreMaker m_searchStores;
    Qorm::MediaSpaceData m_space;
    MediaMetaDataAssetModel *m_model = nullptr;
    AssetDataStore *m_store = nullptr;
    QListView *m_view = nullptr;
};
