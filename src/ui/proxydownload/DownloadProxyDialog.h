#pragma once

#include "model/entries/AssetEntry.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace Qorm {
class AssetEventData;
}

// Copies the proxies of the chosen clips from the files HTTP service to a folder, one after
// another, with a progress bar per row. Modal and short-lived: the caller constructs it without a
// parent, gives it the entries, calls init() and exec(). Transfers are asynchronous; the asset
// events and thumbnail fetches run on background threads.
class DownloadProxyDialog : public QDialog
{
    Q_OBJECT

public:
    enum RunState { Ready = 0, Downloading = 1, Stopped = 2, Finished = 3 };

    explicit DownloadProxyDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DownloadProxyDialog() override;

    // One entry per distinct clip; clips of a sequence are taken in entry order.
    void setEntries(const QList<AssetEntry> &entries);
    QList<AssetEntry> entries() const;
    // Options from the settings, then the table.
    void init();

    // "http://host:port" of the files HTTP service, from its service record (12010 by default);
    // empty when no host is known.
    static QString prefix();

    // Test seams: the form, the run, the rows' local files.
    int runState() const;
    QTableView *tableView() const;
    QStandardItemModel *model() const;
    QPushButton *okButton() const;
    QPushButton *closeButton() const;
    // The message line: why a run could not start.
    QString message() const;
    // The file a row writes or wrote; empty before its start.
    QString outputPath(int row) const;
    // The row's context menu as offered (null when none is), built without exec.
    QMenu *contextMenu();
    // Where transfers go in place of prefix().
    static void setPrefixForTesting(const QString &prefix);
    // Who records the asset events (on a background thread) in place of the metadata client.
    using EventSender = std::function<void(Qorm::AssetEventData)>;
    static void setEventSenderForTesting(EventSender sender);
    // Who answers the folder chooser in place of QFileDialog.
    using FolderChooser = std::function<QString(const QString &start)>;
    static void setFolderChooserForTesting(FolderChooser chooser);

public slots:
    void accept() override;

signals:
    // The run state changed (tests wait on it).
    void runStateChanged(int state);

public:
    class DownloadProxyDialogPrivate;

private:
    DownloadProxyDialogPrivate *d;
};
