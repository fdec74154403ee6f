#include "ui/assetbrowsers/AssetBrowser.h"

#include "LibraryLogging.h"

#include "interchange/searchdescription/SearchDescription.h"
#include "model/browser/MediaMetaDataAssetModel.h"
#include "model/stores/AssetDataStore.h"
#include "model/stores/AssetProvider.h"

#include <QListView>
#include <QVBoxLayout>

AssetBrowser::AssetBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_spaceStores(&AssetProvider::createMediaSpaceStore)
    , m_searchStores(&AssetProvider::createSearchStore)
    , m_model(new MediaMetaDataAssetModel(this))
    , m_view(new QListView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setObjectName(QStringLiteral("assetView"));
    m_view->setAccessibleName(tr("Assets"));
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_view);
    connect(m_view, &QListView::activated, this, [this](const QModelIndex &index) {
        const AssetEntry entry = m_model->entry(index);
        emit entryChosen(entry);
    });
}

AssetBrowser::~AssetBrowser()
{
    // The model lets go of the store before either goes.
    m_model->setStore(nullptr);
}

void AssetBrowser::setStoreMakers(SpaceStoreMaker space, SearchStoreMaker search)
{
    m_spaceStores = std::move(space);
    m_searchStores = std::move(search);
}

void AssetBrowser::setMediaSpace(const Qorm::MediaSpaceData &space)
{
    qCDebug(lcLibrary) << "AssetBrowser::setMediaSpace" << space.name();
    m_space = space;
    show(space.isValid() && m_spaceStores ? m_spaceStores(space, this) : nullptr);
}

Qorm::MediaSpaceData AssetBrowser::mediaSpace() const
{
    return m_space;
}

void AssetBrowser::setSearch(const Search::Description &description)
{
    show(m_searchStores ? m_searchStores(description, this) : nullptr);
}

void AssetBrowser::show(AssetDataStore *store)
{
    AssetDataStore *old = m_store;
    m_store = store;
    m_model->setStore(store);
    if (old)
        old->deleteLater();
    if (store)
        store->init();
}

AssetEntry AssetBrowser::currentEntry() const
{
    return m_model->entry(m_view->currentIndex());
}

QListView *AssetBrowser::view() const
{
    return m_view;
}
