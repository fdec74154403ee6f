#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"
#include "model/customui/CustomUI.h"
#include "records/searchresults/SearchResults.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class AssetDataStore;
class AssetEntry;
class QMimeData;
struct DragFacts;
class PendingDragData;

namespace Qorm::Projects {
struct FolderStructure;
}

// Item data roles of the browser models, read by the browser's item delegates.
enum MediaBrowserRole : int {
    LocalFilePathRole = Qt::UserRole,
    StatusRole = Qt::UserRole + 12,
    ColourRole = Qt::UserRole + 13,
    LogEntryRole = Qt::UserRole + 14,
    ExtensionRole = Qt::UserRole + 15,
    HasSequenceRole = Qt::UserRole + 16,
    SequenceLockStatusRole = Qt::UserRole + 17,
};

// The base of the media browser's item models: one numbering of the fixed columns, the view
// modes, what each column shows for an entry, the typed row values the sort model compares, and
// the drag of rows. A model never owns its store.
class MediaMetaDataModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The browser stores the number in its settings.
    enum ViewMode {
        DetailsViewMode = 0,
        IconViewMode = 1,
        ListViewMode = 2,
        CaptureViewMode = 4,
        DirectoryViewMode = 5,
    };
    Q_ENUM(ViewMode)

    enum Column {
        NameColumn = 0,
        SizeColumn,
        ResolutionColumn,
        CapturedColumn,
        ModifiedColumn,
        FileTypeColumn,
        CodecColumn,
        FrameRateColumn,
        TimecodeStartColumn,
        TimecodeEndColumn,
        DurationColumn,
        MediaSpaceColumn,
        DirectoryColumn,
        FileNameColumn,
        StatusColumn,
        AspectRatioColumn,
        CommentColumn,
        SceneColumn,
        TakeColumn,
        TapeColumn,
        ProjectColumn,
        BackupsColumn,
        FixedColumnCount
    };

    explicit MediaMetaDataModel(QObject *parent = nullptr);
    ~MediaMetaDataModel() override;

    QStringList mimeTypes() const override;
    // A BrowserDragData, given at once: what the rows' drag reads from the servers, the
    // database and the disks is read on workers and the data written when it has come
    // (BrowserDragData.h), with startDrag().
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    virtual void setStore(AssetDataStore *store) = 0;
    // A copy; an invalid entry for an index without one.
    virtual AssetEntry entry(const QModelIndex &index) const = 0;
    virtual QString displayName(const QModelIndex &index) const = 0;
    virtual qint64 fileSize(const QModelIndex &index) const = 0;
    virtual QDateTime captured(const QModelIndex &index) const = 0;
    virtual QDateTime modified(const QModelIndex &index) const = 0;
    virtual QString videoCodec(const QModelIndex &index) const = 0;
    virtual QString mediaSpace(const QModelIndex &index) const = 0;
    virtual QString directory(const QModelIndex &index) const = 0;
    virtual QString fileName(const QModelIndex &index) const = 0;
    virtual int frameWidth(const QModelIndex &index) const = 0;
    virtual int frameHeight(const QModelIndex &index) const = 0;
    virtual Media::AspectRatio displayAspectRatio(const QModelIndex &index) const = 0;
    virtual Media::Timecode timecodeStart(const QModelIndex &index) const = 0;
    virtual Media::Timecode timecodeEnd(const QModelIndex &index) const = 0;
    virtual Media::Timecode duration(const QModelIndex &index) const = 0;
    // The clip status bits; 0x20 is Recording.
    virtual int status(const QModelIndex &index) const = 0;
    virtual QString extension(const QModelIndex &index) const = 0;
    virtual QString comments(const QModelIndex &index) const = 0;
    virtual QString scene(const QModelIndex &index) const = 0;
    virtual QString take(const QModelIndex &index) const = 0;
    virtual QString tape(const QModelIndex &index) const = 0;
    virtual QString project(const QModelIndex &index) const = 0;
    virtual QStringList backups(const QModelIndex &index) const = 0;
    // How the store sorts by this column.
    virtual Search::SortDescription columnDescription(int column) const;

    // An equal mode does nothing; another one resets the model.
    void setViewMode(ViewMode mode);
    ViewMode viewMode() const { return m_viewMode; }
    // The size the views show an entry's full picture at (the small one is an icon): it is read
    // to fit that, not at its document's size, and not taken into the asset's record. Invalid
    // (the default): as the record's own would be read. Shown larger than the picture an entry
    // has, it is read again when next painted, the smaller one showing meanwhile.
    void setPictureSize(const QSize &size) { m_pictureSize = size; }
    QSize pictureSize() const { return m_pictureSize; }
    bool excludeSubclips() const;
    bool filterOnExtension() const;
    // The fixed column sorted by the description's field; -1 for custom and unlisted fields.
    int columnPosition(const Search::SortDescription &description) const;
    // What a fixed or custom column shows for the entry.
    QVariant displayRole(AssetEntry *entry, int column) const;

    // Fills the drag's data for the entries as handleDrag does, without waiting: the file list
    // is offered at once and the rest written once read on workers (PendingDragData). GUI
    // thread only.
    static void startDrag(
        PendingDragData *data, const QList<AssetEntry> &entries, const Qorm::Projects::FolderStructure *structure);
    // Fills the mime data for the entries: files for editing applications, then the program's
    // own id lists. The folder structure, when given, becomes a project file. What it reads from
    // the database is read first, waiting on it; the second form takes it read ahead.
    static void handleDrag(
        QMimeData *data, const QList<AssetEntry> &entries, const Qorm::Projects::FolderStructure *structure);
    static void handleDrag(QMimeData *data, const QList<AssetEntry> &entries,
        const Qorm::Projects::FolderStructure *structure, const DragFacts &facts);

signals:
    void firstEntryAdded();
    // The store's excludeSubclips() changed (its setting came from the search service).
    void excludeSubclipsChanged();

protected:
    // Passes the attached store's later setting changes on; for setStore, after connecting.
    void followStoreSettings();
    // The entry's picture (small: the icon with its status marks) without waiting: until it has
    // come, a placeholder (none, or the file type's icon), while one fetch per entry runs in
    // the background; the store then tells the entry's rows changed.
    QPixmap entryThumb(AssetEntry *entry, bool small) const;
    // After the store told the entry's rows changed for its picture that came: rows of the
    // model's own that show it too.
    virtual void thumbnailCame(AssetEntry *entry) { Q_UNUSED(entry) }
    // Rebuilds the custom columns from the current template's asset fields, announcing the
    // columns added or removed past firstCustomColumn. The debug lines name the model. A model
    // whose current view mode shows no custom columns announces nothing (announce false).
    void rebuildCustomColumns(const char *modelName, int firstCustomColumn, bool announce = true);
    // The lines that say where an entry's primary file lives: its local path when the file
    // exists here, else one line per media-space, gone and archive location.
    static QStringList locationLines(AssetEntry *entry, const QString &archiveSuffix);
    // The path lines of the rich-text tooltips, each escaped, joined with "<br>".
    static QString tooltipPathLines(AssetEntry *entry);
    // The header text of a section: a fixed column's title translated in the model's context,
    // or a custom column's name; invalid past the last custom column.
    QVariant columnTitle(const char *context, int section) const;
    // How the store sorts by a column: the fixed column's field (none for the backups column), or
    // the key of a custom column numbered from FixedColumnCount.
    Search::SortDescription sortDescriptionOf(int column) const;
    // A copy of custom column customIndex; past the list the model's warning and an empty field.
    CustomModelField customField(int customIndex, const char *modelName) const;
    // firstCustomColumn plus the position of the first custom column with that key; -1 when none.
    int customColumnOf(const QString &key, int firstCustomColumn) const;
    // The text alignment of a column: names and paths left, the size right, the rest centred.
    static Qt::Alignment columnAlignment(int column);

    AssetDataStore *m_store = nullptr;
    QList<CustomModelField> m_customColumns;

private:
    ViewMode m_viewMode = ListViewMode;
    QSize m_pictureSize;
};
