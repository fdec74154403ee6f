#pragma once

#include "records/mediaspaces/MediaSpaceData.h"
#include "ui/assetbrowsers/MediaSpacesModel.h"
#include "ui/textzoom/TextZoom.h"

#include <QWidget>

#include <functional>
#include <memory>

class Credentials;
class HighlightedTreeView;
class ModalCalls;
class QMenu;

namespace Scan {
class JSONClient;
}

// The media spaces the user may see, in a tree grouped by kind of space, with their scan and
// proxy states and a filter bar (Ctrl+F). It keeps the tree current with a 10-second refresh and
// the scan and proxy status messages of the bus, and offers a menu to scan a space, cancel its
// scan, run an automation template on it and copy its name. Scan requests run off the GUI
// thread. GUI thread only.
class MediaSpaceBrowser : public QWidget, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    class MediaSpaceBrowserPrivate;

    // Makes the scan client on a worker thread for the credentials given; the scan service's
    // client unless a test gives another.
    using ScanClientMaker = std::function<std::unique_ptr<Scan::JSONClient>(const Credentials &)>;

    explicit MediaSpaceBrowser(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MediaSpaceBrowser() override;

    // The space to show as current once the tree holds it; no signal.
    void setMediaSpace(const Qorm::MediaSpaceData &space);
    // An empty text hides the header.
    void setHeaderText(const QString &text);
    // The space of the last activated row (or found for the requested one).
    Qorm::MediaSpaceData mediaSpace() const;
    // The space of the last clicked row: the menu acts on it.
    Qorm::MediaSpaceData selectedSpace() const;
    // As the timer does: the tree refreshed from the cached lists, never waiting on a server.
    void refresh();

    void setSpaceSource(MediaSpacesModel::SpaceSource source);
    // Whether the user has the scan feature and is an administrator; the admin session's
    // answers unless a test gives others.
    void setRights(std::function<bool()> scanFeature, std::function<bool()> administrator);
    void setScanClientMaker(ScanClientMaker maker);
    void setModalCalls(ModalCalls *calls);
    // The context menu for the selected space as the user gets it, not yet shown; null when no
    // menu is offered. The caller owns it.
    QMenu *contextMenu();

    HighlightedTreeView *treeView() const;
    MediaSpacesModel *model() const;
    FilteredMediaSpacesModel *filterModel() const;

signals:
    void mediaSpaceChosen(const Qorm::MediaSpaceData &space);
    void mediaSpaceSelected(const Qorm::MediaSpaceData &space);
    // A refresh of the tree (by the timer, a status message or refresh()) has ended.
    void refreshed();
    // A scan or stop request has been answered (or failed).
    void scanRequestFinished(bool succeeded);

private:
    MediaSpaceBrowserPrivate *d;
};
