#pragma once

#include "ui/shared/AbstractRefreshInterface.h"
#include "ui/textzoom/TextZoom.h"

#include <QDir>
#include <QWidget>

#include <functional>

class HighlightedTreeView;
class MediaDirModel;
class QMenu;

// The folders of the mounted volumes as a tree; activating a folder chooses it, telling whether
// the device monitor takes it for a device, and the context menu asks the host to search a folder
// for devices. A refresh keeps the user's place: the expanded folders are expanded again as the
// new model loads them, then the selected folder is selected again. GUI thread only.
class DirBrowser : public QWidget, public AbstractTextZoomInterface, public AbstractRefreshInterface
{
    Q_OBJECT

public:
    class DirBrowserPrivate;

    explicit DirBrowser(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DirBrowser() override;

    // The folder under which the volume roots lie ("/" here, where every mount point lies);
    // applies from the next model reset. For tests and hosts with a folder of their own.
    static void setVolumesPath(const QString &path);
    static QString volumesPath();

    // The folder becomes the tree's root until the next refresh, and is selected.
    void setStartingDirectory(const QDir &dir);
    // Selects the folder; a folder that does not exist changes nothing.
    void setDirectory(const QDir &dir);
    // The folder activated last; an empty path before any.
    QDir currentDirectory() const;
    // Queued for the next turn of the event loop; true.
    bool refresh() override;

    // Whether the user may search folders for devices; the admin session's "devices" feature
    // unless a test gives another answer.
    void setDevicesFeature(std::function<bool()> enabled);
    // The context menu for the current folder, not yet shown; null when none is offered.
    QMenu *contextMenu();

    HighlightedTreeView *treeView() const;
    MediaDirModel *model() const;

signals:
    void dirChosen(QDir dir, bool isDevice);
    void dirChosenForWalk(QDir dir);
    // A refresh has put back every expanded folder and the selection.
    void restored();

private:
    DirBrowserPrivate *d;
};

// The folders of the signals, for queued connections and spies.
Q_DECLARE_METATYPE(QDir)
