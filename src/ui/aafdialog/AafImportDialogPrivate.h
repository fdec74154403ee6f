#pragma once

#include "interchange/searchclient/SearchJSONClient.h"
#include "records/aafimport/AafQormData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/projects/ProjectData.h"
#include "services/metadata/JSONClient.h"
#include "ui/aafdialog/AafImportDialog.h"
#include "ui/aafdialog/AafImportDialogForm.h"
#include "ui/aafdialog/AafImportRun.h"
#include "ui/aafdialog/AafRelinking.h"
#include "ui/aafdialog/ImportProgress.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QStandardItem>
#include <QStandardItemModel>

#include <functional>
#include <memory>

class AafImportThreadRemote;
class ProgressUpdater;

class AafImportDialog::AafImportDialogPrivate : public QObject
{
    Q_OBJECT

public:
    using AafQormData = AafImport::AafQormData;
    using AafQormClip = AafQormData::AafQormClip;
    using AafQormSubClip = AafQormData::AafQormSubClip;
    using AafQormMarker = AafQormData::AafQormMarker;
    using AafSeqComponents = AafQormData::AafSeqComponents;

    enum Stage { NoFile = 0, FileSet = 1, ImportStarted = 2 };

    explicit AafImportDialogPrivate(AafImportDialog *dialog);
    ~AafImportDialogPrivate() override;

    Ui::aaf_import_dialog ui;
    AafImportDialog *dialog;
    QString aafFile;
    Stage stage = NoFile;
    AafQormData *aafData = nullptr;
    AafImportThreadRemote *readThread = nullptr;
    ProgressUpdater *progressUpdater = nullptr;
    Qorm::ProjectData project;

    // The relinking's results, by the AAF clip's mob id.
    QMap<QString, Qorm::ClipData> linkedClips;
    QMap<QString, Media::Timecode> linkedClipStartTimecodes;
    QMap<QString, RelinkMode> relinkModes;
    // The summary's rows, by the records they show.
    QMap<const AafQormClip *, QStandardItem *> clipItems;
    QMap<const AafQormClip *, QMap<QString, QStandardItem *>> clipMetadataItems;
    QMap<const AafQormSubClip *, QStandardItem *> subClipItems;
    QMap<const AafQormSubClip *, QStandardItem *> subClipClipItems;
    QMap<const AafQormSubClip *, QMap<QString, QStandardItem *>> subClipCommentItems;
    QMap<const AafSeqComponents *, QStandardItem *> sequenceItems;
    QMap<const AafQormMarker *, QStandardItem *> markerGroupItems;
    QList<Qorm::CustomMetaDataFieldData> customFields;
    Metadata::JSONClient client;

    // The summary shown, replaced by each build.
    std::unique_ptr<QStandardItemModel> summaryModel;
    // The lookups the relinking makes; a test puts its own.
    std::shared_ptr<AafImport::RelinkLookups> lookups;
    // Over `lookups`, for the reading shown.
    std::shared_ptr<AafImport::RelinkLookups> remembered;
    // Makes the metadata client of a build's worker, on the worker (a client serves the thread
    // that made it): one like `client` unless a test makes another.
    std::function<std::unique_ptr<Metadata::JSONClient>()> makeWorkerClient;
    // Makes the search client the import's worker asks for free sequence names.
    std::function<std::unique_ptr<Search::JSONClient>()> makeSearchClient;
    // The clips of a RED clip's capture, on the import's worker.
    AafImport::CaptureClips captureClips = AafImport::clipsOfCapture;
    // The bar's share of the import's progress, which the import's worker holds too.
    std::shared_ptr<AafImport::ImportProgress> progress;
    // Counts the builds: a result that comes after a newer build began is dropped.
    int buildSerial = 0;
    bool building = false;
    // From OK until the import's writes have ended: nothing may close the dialog or rebuild
    // the summary meanwhile.
    bool importing = false;

    Qorm::ClipData linkedClip(const AafQormClip *clip) const;
    Media::Timecode clipStartTimecode(const AafQormClip *clip) const;

public slots:
    void onNewFolderClicked(bool enabled);
    void onViewOptionChanged(bool);
    void onOpenFileAndParse();
    void onFileParseFinished();
    void buildModel();
    void onImportToQorm();
    void finishImportWithError(QString msg);
    void onProgressUpdated(int progress, QString msg);
    void onOK();
    void onCancel();

public:
    // What the build's worker brings back.
    struct BuildResult
    {
        AafImport::RelinkTables tables;
        QList<Qorm::CustomMetaDataFieldData> customFields;
        QMap<QString, QImage> thumbnails; // by thumbnail id
    };
    // The summary from the reading and the worker's result, on the GUI thread.
    void showSummary(const BuildResult &result);

private:
    void readOptions();
    void saveOptions();
    QList<QStandardItem *> clipRow(const AafQormClip *clip, bool *hasEntry);
    bool decorateClipItem(const AafQormClip *clip, QStandardItem *item);
    QString frameSizeText(const AafQormClip *clip) const;
    QString encodingText(const AafQormClip *clip) const;
    QStandardItem *relinkItem(const AafQormClip *clip) const;
    void addClipMetadataAndMarkers(const AafQormClip *clip, QStandardItem *parent, const Qorm::ClipData &link);
    void addSubClipComments(const AafQormSubClip *subClip, QStandardItem *parent);
    QStandardItem *markerItem(const AafQormMarker *marker, const Media::Timecode &time) const;
    // The names of the custom fields that extend what the number says (0 clips, 1 log entries).
    QStringList customFieldNames(int extends) const;
    // One metadata value's row: the ticked "key = value" item, and for a key nothing takes, a
    // note beside it.
    QList<QStandardItem *> metadataRow(const QString &key, const QString &value, const QStringList &known) const;
    QIcon thumbnailIcon(const Qorm::ClipData &link) const;
    Media::Timecode zero() const;

    QMap<QString, QImage> thumbnails;

    // The user's ticks of the last summary, by table and record (and key), put back on the rows
    // of the same records when the next summary comes.
    using Ticks = QMap<QString, QMap<QPair<const void *, QString>, int>>;
    Ticks keptTicks;
    void keepTicks();
    void restoreTicks();
};
