#pragma once

#include "model/entries/AssetEntry.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "ui/shared/AbstractRefreshInterface.h"

#include <QDir>
#include <QFrame>
#include <QList>
#include <QSet>

#include <functional>

class AssetDataStore;
class AssetView;

namespace Search {
class Description;
}

// The page that shows the assets of one source (a media space, a search, a folder, devices or a
// tape) in an asset view, with the thumbnail-size slider and the five view-mode buttons above it,
// the search status line, and the page bar of paged searches below it. It keeps the view mode,
// thumbnail size and header layout in the settings, refreshes on a timer when asked to, and turns
// text dropped from another program into a clip-name search. GUI thread only.
class AssetBrowser : public QFrame, public AbstractRefreshInterface
{
    Q_OBJECT

public:
    class AssetBrowserPrivate;

    // Each makes the store of what is shown, with the given Qt parent; the stores of the asset
    // provider unless a test gives others. A null store shows nothing.
    using SpaceStoreMaker = std::function<AssetDataStore *(const Qorm::MediaSpaceData &, QObject *)>;
    using SearchStoreMaker = std::function<AssetDataStore *(const Search::Description &, QObject *)>;

    explicit AssetBrowser(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AssetBrowser() override;

    void setStoreMakers(SpaceStoreMaker space, SearchStoreMaker search);

    Qorm::MediaSpaceData mediaSpace() const;
    // The view's selected entry; an empty entry when no row is current.
    AssetEntry currentEntry() const;
    AssetView *view() const;

    bool refresh() override;
    // The auto-refresh timer's interval in milliseconds, -1 while it is stopped.
    int autoRefreshInterval() const;

public slots:
    void setDirectory(const QDir &dir);
    void setSearch(const Search::Description &description);
    // An empty record (no media space) shows nothing.
    void setMediaSpace(const Qorm::MediaSpaceData &space);
    void setDevice(const QDir &dir);
    void setDevices(const QList<QDir> &dirs);
    void setTape(const QString &tape);

signals:
    void entryChosen(AssetEntry entry);
    void openEntryInProject(AssetEntry entry);
    void openCaptures(QSet<int> captureIDs);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    AssetBrowserPrivate *d;
};
