#pragma once

#include "interchange/assetio/ImportOptions.h"
#include "ui/metadatadialogs/MetaDataImport.h"

#include <QDialog>
#include <QList>
#include <QSharedPointer>

#include <functional>

class AssetEntry;
class ModalCalls;

// Imports a sidecar file of outside metadata into the chosen assets. The user types or picks the
// file; its kind (by suffix or first bytes) narrows the mappings offered, and each change of
// file or mapping runs the import on a worker (typed paths once typing pauses) and shows its
// result as the summary. Nothing is written until acceptance: then the run's new allowed values
// go to the service, and the caller applies data() to each entry.
class MetaDataImportDialog : public QDialog
{
    Q_OBJECT

public:
    class MetaDataImportDialogPrivate;

    explicit MetaDataImportDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~MetaDataImportDialog() override;

    // The entries the next run imports into; runs nothing.
    void setAssetEntries(const QList<AssetEntry> &entries);
    QList<AssetEntry> assetEntries() const;
    // As if the user had picked the file.
    void setImportPath(const QString &path);
    // The last run that finished for the current file and mapping; null when none has, or when
    // no mapping fits the file.
    QSharedPointer<AssetIO::MetaDataImport> data() const;
    // Hands over an import made for the entries, in place of a run.
    void setData(const QSharedPointer<AssetIO::MetaDataImport> &import);
    AssetIO::ImportOptions importOptions() const;
    // A run is due or under way; the Import button waits for it.
    bool isRunning() const;

    // What acceptance hands the accepted import to before the dialog closes, with the call that
    // closes it once the work has ended (perhaps later, from the event loop). Meanwhile the
    // dialog shows the work under way and takes neither Import nor Cancel. Without it the
    // dialog closes at once.
    using Acceptance = std::function<void(MetaDataImportDialog *dialog, const std::function<void()> &finished)>;
    void setAcceptance(const Acceptance &work);
    // What the work says it is doing, shown while it is under way.
    void setWorkStatus(const QString &text);
    // Acceptance's work is under way.
    bool isImporting() const;

    // The file chooser goes through the calls given (the real ones for null).
    void setModalCalls(ModalCalls *calls);
    // How long typing must pause before the path is looked at; 400 ms unless set.
    void setTypingPause(int milliseconds);

    MetaDataImportDialogPrivate *d_func() const { return d; }

public slots:
    // Stores the folder and the mapping's name and has the accepted run's new allowed values
    // written; while a run is due it waits for it instead. After a run that read nothing of the
    // file (refused, unreadable) there is nothing to accept: "Import" is not offered, and the
    // dialog stays open.
    void accept() override;
    // Refused while acceptance's work is under way: it goes on with the entries chosen.
    void reject() override;

signals:
    // A run's result is in the summary (or no mapping fitted).
    void runFinished();

private:
    MetaDataImportDialogPrivate *d;
};
