#include "ui/browsers/DeviceBrowser.h"

#include "LibraryLogging.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "interchange/devices/Structure.h"
#include "ui/style/SplashScreen.h"
#include "util/core/RichText.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

DeviceBrowser::DeviceBrowser(QWidget *parent)
    : QTreeWidget(parent)
{
    if (SplashScreen *splash = SplashScreen::instance())
        splash->setMessage(tr("Initializing Device Browser..."));
    setTextZoomTarget(this);
    setAccessibleName(tr("Devices"));
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(false);
    setTextElideMode(Qt::ElideMiddle);
    setIconSize(QSize(18, 18));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QTreeWidget::itemActivated, this, &DeviceBrowser::onItemActivated);
    DevicesMonitor *monitor = DevicesMonitor::instance();
    connect(monitor, &DevicesMonitor::deviceAdded, this, &DeviceBrowser::onDeviceAdded);
    connect(monitor, &DevicesMonitor::deviceRemoved, this, &DeviceBrowser::onDeviceRemoved);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &DeviceBrowser::onCustomContextMenuRequested);
    m_selectAll = new QShortcut(QKeySequence::SelectAll, this);
    m_selectAll->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_selectAll, &QShortcut::activated, this, &DeviceBrowser::onSelectAll);
    QTimer::singleShot(0, this, &DeviceBrowser::initDevices);
}

DeviceBrowser::~DeviceBrowser() = default;

QString DeviceBrowser::displayText(const Device &device)
{
    const DeviceInfo &info = device.info();
    QString suffix;
    if (info.cardCount == 0)
        suffix = QStringLiteral(" [%1 of ?] ").arg(info.cardNumber);
    else if (info.cardCount >= 2)
        suffix = QStringLiteral(" [%1 of %2] ").arg(info.cardNumber).arg(info.cardCount);
    return info.name + QStringLiteral(" - ") + device.userName() + suffix;
}

QString DeviceBrowser::toolTipText(const Device &device)
{
    const DeviceInfo &info = device.info();
    QStringList parts;
    if (!info.model.isEmpty())
        parts << tr("Model: %1").arg(info.model);
    if (!info.serial.isEmpty())
        parts << tr("Serial: %1").arg(info.serial);
    if (!info.disc.isEmpty())
        parts << tr("Disc: %1").arg(info.disc);
    if (parts.isEmpty())
        return QString();
    return parts.join(QStringLiteral(". ")) + QLatin1Char('.');
}

QTreeWidgetItem *DeviceBrowser::itemForDevice(Device *device) const
{
    return m_items.key(device, nullptr);
}

void DeviceBrowser::setDevice(const QString &path)
{
    const QDir wanted(path);
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value()->rootDir() == wanted)
            setCurrentItem(it.key());
    }
}

bool DeviceBrowser::refresh()
{
    // The monitor has no drive poll of its own yet: the list follows its added and removed
    // reports as they come.
    qCDebug(lcLibrary) << "DeviceBrowser::refresh()";
    return true;
}

void DeviceBrowser::initDevices()
{
    qCDebug(lcLibrary) << "DeviceBrowser::initDevices";
    const QList<Device *> devices = DevicesMonitor::instance()->devices();
    for (Device *device : devices)
        onDeviceAdded(device);
}

void DeviceBrowser::onDeviceAdded(Device *device)
{
    if (!device)
        return;
    qCDebug(lcLibrary) << "DeviceBrowser::onDeviceAdded - " << device->userName() << device;
    if (itemForDevice(device)) {
        qCWarning(lcLibrary) << "DeviceBrowser::onDeviceAdded - already have device";
        return;
    }
    auto *item = new QTreeWidgetItem();
    item->setText(0, displayText(*device));
    const QString tip = toolTipText(*device);
    // The card names its model, serial and disc: shown as written.
    if (!tip.isEmpty())
        item->setToolTip(0, RichText::fromPlain(tip));
    item->setIcon(0, QIcon(QStringLiteral(":/icons/device")));
    addTopLevelItem(item);
    sortItems(0, Qt::AscendingOrder);
    m_items.insert(item, device);
}

void DeviceBrowser::onDeviceRemoved(Device *device)
{
    qCDebug(lcLibrary) << "DeviceBrowser::onDeviceRemoved - " << device;
    QTreeWidgetItem *item = itemForDevice(device);
    if (!item) {
        qCWarning(lcLibrary) << "DeviceBrowser::onDeviceRemoved unknown device";
        return;
    }
    m_items.remove(item);
    delete item;
}

void DeviceBrowser::onSelectAll()
{
    qCDebug(lcLibrary) << "Select All";
    QAbstractItemModel *items = model();
    if (items->rowCount() == 0)
        return;
    const QItemSelection all(items->index(0, 0), items->index(items->rowCount() - 1, items->columnCount() - 1));
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void DeviceBrowser::onItemActivated(QTreeWidgetItem *, int)
{
    QList<QDir> roots;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    for (QTreeWidgetItem *item : selected) {
        Device *device = m_items.value(item);
        if (!device) {
            qCWarning(lcLibrary) << "DeviceBrowser: unknown item";
            continue;
        }
        roots << device->rootDir();
    }
    if (!roots.isEmpty())
        emit devicesChosen(roots);
}

QMenu *DeviceBrowser::contextMenu()
{
    if (selectedItems().isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->addAction(tr("Full Search..."), this, &DeviceBrowser::onFullSearch);
    menu->addAction(tr("Partial Search..."), this, &DeviceBrowser::onPartialSearch);
    return menu;
}

void DeviceBrowser::onCustomContextMenuRequested(const QPoint &point)
{
    QMenu *menu = contextMenu();
    if (!menu)
        return;
    QPointer<QMenu> guard(menu);
    menu->exec(viewport()->mapToGlobal(point));
    delete guard.data();
}

void DeviceBrowser::doSearch(bool full)
{
    qCDebug(lcLibrary) << "DeviceBrowser::doSearch" << (full ? "full" : "partial");
    QList<QDir> roots;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    for (QTreeWidgetItem *item : selected) {
        Device *device = m_items.value(item);
        if (!device)
            continue;
        device->setIsFullSearchedAllowed(full);
        roots << device->rootDir();
    }
    if (roots.isEmpty())
        return;
    emit devicesChosen(QList<QDir>());
    emit devicesChosen(roots);
}

void DeviceBrowser::onFullSearch()
{
    doSearch(true);
}

void DeviceBrowser::onPartialSearch()
{
    doSearch(false);
}
