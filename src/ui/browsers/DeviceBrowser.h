#pragma once

#include "ui/shared/AbstractRefreshInterface.h"
#include "ui/textzoom/TextZoom.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QTreeWidget>

class Device;
class QMenu;
class QShortcut;

// The camera devices and cards the device monitor knows, one row each with its kind, name, card
// position and a tool tip of model, serial number and disc; it follows the monitor as devices
// come and go. Choosing rows hands their root folders on; the context menu asks for a full or a
// partial search of them, which each device keeps. GUI thread only.
class DeviceBrowser : public QTreeWidget, public AbstractTextZoomInterface, public AbstractRefreshInterface
{
    Q_OBJECT

public:
    explicit DeviceBrowser(QWidget *parent = nullptr);
    ~DeviceBrowser() override;

    QTreeWidgetItem *itemForDevice(Device *device) const;
    // Makes current the row whose device's root folder equals the path's folder.
    void setDevice(const QString &path);
    bool refresh() override;
    void doSearch(bool full);
    // The context menu for the selected rows, not yet shown; null with no row selected.
    QMenu *contextMenu();

    // A row's text for a device: kind, name and card position.
    static QString displayText(const Device &device);
    // The non-empty ones of model, serial and disc; empty when none is given.
    static QString toolTipText(const Device &device);

signals:
    void devicesChosen(QList<QDir> rootDirs);

public slots:
    void onDeviceAdded(Device *device);
    void onDeviceRemoved(Device *device);
    void onSelectAll();
    void onItemActivated(QTreeWidgetItem *item, int column);
    void initDevices();
    void onCustomContextMenuRequested(const QPoint &point);
    void onFullSearch();
    void onPartialSearch();

private:
    QShortcut *m_selectAll = nullptr;
    QMap<QTreeWidgetItem *, Device *> m_items;
};
