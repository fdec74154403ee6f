/*
 * Declares the inner half of the proxy download dialog as a QObject, so that it can have slots of
 * its own. It holds the form's widgets, the table model, the entries and their rows, together with
 * the position and state of a run. The widget pointers start out null, so they can be used only
 * after the form has been built.
 */
#pragma once

#include "DownloadProxyDialog.h"
#include "ProxyDownloadNames.h"

#include "model/assets/Clip.h"

#include <QCoreApplication>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPoint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QRadioButton;
class QToolButton;
class ProxyItem;

class DownloadProxyDialog::DownloadProxyDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DownloadProxyDialogPrivate(DownloadProxyDialog *dialog);
    ~DownloadProxyDialogPrivate() override;

    // The context is spelled out in full, so each string is looked up under this one name; a
    // translation filed under another context is not found.
    static QString text(const char *source)
    {
        return QCoreApplication::translate("DownloadProxyDialog::DownloadProxyDialogPrivate", source);
    }

    ProxyDownload::NameOptions nameOptions() const;
    QString localFileName(const Qorm::ClipPtr &clip) const;
    void loadOptions();
    void saveOptions();
    void setRunState(int state);
    void setOptionsEnabled(bool enabled);
    void rebuild();
    void fetchThumbnail(AssetEntry &entry, ProxyItem *item);
    static QString urlPrefix();
    void showMessage(const QString &text);
    void recordEvent(const Qorm::ClipPtr &clip);
    QMenu *buildContextMenu();
    ProxyItem *singleCompletedItem() const;
    void onAccept();

    // Form.
    QRadioButton *useClipName = nullptr;
    QRadioButton *useOriginalName = nullptr;
    QCheckBox *movExtension = nullptr;
    QCheckBox *upperCaseExtension = nullptr;
    QLineEdit *folder = nullptr;
    QToolButton *folderButton = nullptr;
    QTableView *table = nullptr;
    QLabel *messageLabel = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *closeButton = nullptr;

    DownloadProxyDialog *dialog;
    QList<AssetEntry> entries;
    // Starts at -1, which is no position in a list, as 0 would already mean the first entry.
    int currentIndex = -1;
    QNetworkAccessManager *manager = nullptr;
    QList<ProxyItem *> items;
    QStandardItemModel *model = nullptr;
    int runState = DownloadProxyDialog::Ready;

public slots:
    void startNextDownLoad();

private slots:
    void onCustomContextMenuRequested(const QPoint &pt);
    void onExploreToProxy();
    void onOpenProxy();
    void onItemClicked(const QModelIndex &idx);
    void onUpdateDisplay();
    void onSelectDownloadPath();
};
