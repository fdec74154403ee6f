#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/ImportOptions.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/logentries/LogEntryData.h"
#include "records/mappings/ImportExportFormat.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class ModalCalls;

// The dialog that writes log entries (or markers) of one clip or sequence, or a choice of
// assets, to a metadata file, with a preview of exactly the bytes the file will hold. The
// format writers run on a worker, so that a long list never holds up the window; the file is
// written there too, through a QSaveFile, so a failed export leaves the old file as it was. A file
// that is there already is replaced only once the user agreed, in the file dialog or when asked.
class MetaDataExportDialog : public QDialog
{
    Q_OBJECT

public:
    class MetaDataExportDialogPrivate;

    explicit MetaDataExportDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~MetaDataExportDialog() override;

    // Message boxes and the file chooser go through these; null for the real ones.
    void setModalCalls(ModalCalls *calls);

    // The base of the proposed file name; an empty text is ignored.
    void setExportBaseName(const QString &name);
    QString exportBaseName() const;
    // Exports these log-entry records; markers come as log-entry records too.
    void setLogEntries(const QList<Qorm::LogEntryData> &entries);
    QList<Qorm::LogEntryData> logEntries() const;
    // Exports assets: a caller gives all three lists.
    void setClips(const QList<AssetIO::ClipExport> &clips);
    void setImages(const QList<Qorm::ImageEssenceData> &images);
    void setFiles(const QList<Qorm::FileLocationData> &files);
    QList<AssetIO::ClipExport> clips() const;
    QList<Qorm::ImageEssenceData> images() const;
    QList<Qorm::FileLocationData> files() const;
    // Sets up formats, options and path from the settings and starts the preview. Once, after
    // the content and before exec().
    void init();

    AssetIO::ImportExportFormat currentFormat() const;
    // What the writers are given for the dialog's state as it is now.
    AssetIO::ExportOptions exportOptions() const;
    // The bytes the preview shows; the file an export writes holds them.
    QByteArray previewBytes() const;
    // A preview or an export is being built on the worker.
    bool isBusy() const;

    // Writes the file on the worker; the dialog closes once it has been written.
    void accept() override;

    // An export that does not open because the log entries of the clip named could not be read
    // (a file without them would read as a clip without any): the error box says so, with the
    // service's words. refused: it turned the read down; answered: it answered with something else.
    static void warnLogEntriesUnread(
        ModalCalls *calls, QWidget *parent, const QString &name, const QString &why, bool refused, bool answered);

    // Called on the worker after each chunk but the last of a preview's text is laid out (its
    // text is laid out in chunks of 64 Ki characters); for tests.
    static void setPreviewChunkHookForTesting(std::function<void()> hook);

signals:
    // The preview shows the dialog's current state.
    void previewUpdated();
    // An export ended: written, or the dialog stays open (nothing to export, the error shown, or
    // the user would not replace the file there).
    void exportFinished(bool written);

private:
    MetaDataExportDialogPrivate *d;
};
