#pragma once

#include "interchange/assetio/ImportOptions.h"
#include "records/logentries/LogEntryData.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class ModalCalls;

// The modal dialog in which the user names a log-entry or marker file and its format, sees what
// it holds and sets the import options. It reads files but changes no log: on "Import" it keeps
// what it read for the caller (once the read under way is in); with nothing read it says why
// and stays open. Call setImportType
// first, then setImportPath when the caller already has a path.
class LoggingImportDialog : public QDialog
{
    Q_OBJECT

public:
    class LoggingImportDialogPrivate;

    // Larger files are refused, not read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    explicit LoggingImportDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~LoggingImportDialog() override;

    // What both panels do to import: a dialog of the type, on the path when there is one, run
    // through the calls. The accepted dialog to read, or null when the user cancelled.
    static std::unique_ptr<LoggingImportDialog> ask(
        ModalCalls *calls, AssetIO::ImportExportType type, const QString &path);

    // The file chooser and the messages go through the calls given (the real ones when null).
    void setModalCalls(ModalCalls *calls);
    // The custom fields that take the file's custom values; by default those of the current
    // template that extend log entries.
    void setCustomFieldSource(const std::function<QList<Qorm::CustomMetaDataFieldData>()> &source);

    void setImportType(AssetIO::ImportExportType type);
    void setImportPath(const QString &path);

    void accept() override;
    void reject() override;

    // What was read when the user pressed "Import"; empty before and after a cancel. Formats
    // read a line at a time (CSV) keep the file's bytes instead of the entries, which "Import"
    // reads again on a worker before the dialog closes (here, when asked for before that).
    QList<Qorm::LogEntryData> entries() const;
    AssetIO::ImportOptions importOptions() const;

signals:
    // The summary shows the read of the file or format last chosen (files are read off the
    // GUI thread).
    void readFinished();

private:
    LoggingImportDialogPrivate *d;
};
