/*
 * Presents an AssetDataStore as a flat table for Qt views, one row per entry, with fixed columns
 * followed by custom ones. The store holds the entries and announces its changes; the slots here
 * translate those signals into the begin and end calls that Qt needs around a change of rows.
 * Reads go through rowEntry(), which answers null for a missing store or a row out of range, and
 * the typed getters pass that null on to EntryValues, which supplies the default. A change of
 * store or a clear resets the whole model.
 */
#include "model/browser/MediaMetaDataAssetModel.h"
#include "LibraryLogging.h"
#include "model/browser/EntryValues.h"
#include "model/entries/AssetEntry.h"
#include "model/stores/AssetDataStore.h"
#include "model/undo/QormSignals.h"
#include "records/assets/AssetData.h"

#include <QMimeData>

namespace {

// Must stay equal to InternalDragMime::ClipIdList, which the internal drag writes; dropMimeData
// looks for it.
const QString clipIdListType = QStringLiteral("application/clip.id.list");

} // namespace

MediaMetaDataAssetModel::MediaMetaDataAssetModel(QObject *parent)
    : MediaMetaDataModel(parent)
{
    connect(QormSignals::instance(), &QormSignals::signalTemplateChanged, this,
        &MediaMetaDataAssetModel::onTemplateChanged);
    // Called once directly, so the custom columns are built without waiting for a first change
    // signal.
    onTemplateChanged();
}

MediaMetaDataAssetModel::~MediaMetaDataAssetModel() = default;

AssetEntry *MediaMetaDataAssetModel::rowEntry(int row) const
{
    // Checked on each lookup, because callers may hold a row number from before the store shrank
    // or was replaced.
    if (!m_store || row < 0 || row >= m_store->count())
        return nullptr;
    return m_store->entry(row);
}

AssetEntry *MediaMetaDataAssetModel::rowEntry(const QModelIndex &index) const
{
    // An index of another model, such as a proxy on top of this one, has row numbers that mean
    // something else here, so it gets no entry.
    if (index.column() < 0 || index.model() != this)
        return nullptr;
    return rowEntry(index.row());
}

QModelIndex MediaMetaDataAssetModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() asks rowCount() and columnCount(), so a valid parent, which has no rows, gives no
    // index.
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column);
}

QModelIndex MediaMetaDataAssetModel::parent(const QModelIndex &) const
{
    return {};
}

int MediaMetaDataAssetModel::rowCount(const QModelIndex &parent) const
{
    // Rows exist just under the root; answering the full count for a valid parent would make a
    // tree view nest the list inside itself.
    if (!m_store || parent.isValid())
        return 0;
    return m_store->count();
}

int MediaMetaDataAssetModel::columnCount(const QModelIndex &) const
{
    // Custom columns start at FixedColumnCount, and the same offset is used in both directions
    // below.
    return FixedColumnCount + m_customColumns.size();
}

QVariant MediaMetaDataAssetModel::data(const QModelIndex &index, int role) const
{
    // The row lookup that follows sees no column, so the column range is checked here.
    if (index.column() < 0 || index.column() >= columnCount())
        return {};
    AssetEntry *entry = rowEntry(index.row());
    if (!entry || !entry->isValid())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayRole(entry, column);
    case Qt::DecorationRole:
        // The picture belongs to the name column; in the other columns it would be repeated along
        // the row.
        if (column != NameColumn)
            return {};
        return entryThumb(entry, viewMode() == DetailsViewMode);
    case Qt::ToolTipRole:
        return toolTip(entry);
    case Qt::TextAlignmentRole:
        return int(columnAlignment(column));
    case LocalFilePathRole:
        // Tested separately, as a valid entry need not hold a clip.
        return entry->clip ? entry->clip->absoluteLocalFilePath() : QString();
    case StatusRole:
        return uint(entry->status());
    case ColourRole:
        return entry->color;
    case LogEntryRole:
        return entry->logEntryID != -1;
    case ExtensionRole:
        return entry->extension();
    case HasSequenceRole:
        return entry->hasValidSequence();
    case SequenceLockStatusRole:
        return entry->hasValidSequence() ? int(entry->sequence->lockStatus()) : 0;
    default:
        return {};
    }
}

QString MediaMetaDataAssetModel::toolTip(AssetEntry *entry) const
{
    const QExplicitlySharedDataPointer<Qorm::Asset> asset = entry->asset();
    const int assetID = asset ? asset->assetData().assetID() : -1;
    // Both ids show as -1 when the entry has no asset.
    const int itemID = asset ? asset->assetData().databaseEntryIDOfContainedItem() : -1;
    // The pre style keeps runs of spaces, which rich text would otherwise collapse.
    QString text = QStringLiteral("<qt><p style='white-space:pre'>");
    text += tr("Path: %1").arg(tooltipPathLines(entry));
    // The text is set into markup, hence the escaping.
    text += tr("<br>Last modified: %1").arg(entry->modified().toLocalTime().toString(Qt::TextDate).toHtmlEscaped());
    text += tr("<br>Asset ID: %1").arg(assetID);
    text += tr("<br>Item Database ID: %1").arg(itemID);
    text += QStringLiteral("</p></qt>");
    return text;
}

bool MediaMetaDataAssetModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

QVariant MediaMetaDataAssetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (viewMode() != DetailsViewMode || orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return {};
    return columnTitle("MediaMetaDataAssetModel", section);
}

bool MediaMetaDataAssetModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &)
{
    // False just for data that has URLs but no clip id list. Null data, data with the list and
    // data without URLs give true, and no row is inserted here in any of these cases.
    return !(data && !data->hasFormat(clipIdListType) && data->hasUrls());
}

bool MediaMetaDataAssetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    const int rows = m_store ? m_store->count() : 0;
    // Written as a subtraction because row + count could overflow for a huge count. With 5 rows,
    // removing 2 from row 3 passes, while removing 3 fails as 3 > 2. Without a store rows is 0, so
    // each request is refused.
    if (parent.isValid() || count <= 0 || row < 0 || row >= rows || count > rows - row) {
        qCWarning(lcLibrary) << "can't remove row - no entry at that index";
        return false;
    }
    // From the last row down, so the rows still to go keep their numbers.
    for (int current = row + count - 1; current >= row; --current)
        m_store->remove(current);
    return true;
}

Qt::ItemFlags MediaMetaDataAssetModel::flags(const QModelIndex &index) const
{
    // The root takes drops but is nothing to drag (Qt's item model contract).
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Adds to the base class flags, so selecting and enabling stay as Qt gives them.
    return QAbstractItemModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void MediaMetaDataAssetModel::setStore(AssetDataStore *store)
{
    // The reset spans the whole exchange, since indexes into the old store's rows mean nothing in
    // the new one.
    beginResetModel();
    // Signals of the old store would otherwise still move rows in this model. It also keeps
    // setting the same store again from connecting each slot twice.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        // Qt wants the begin call before the rows change and the end call after, so the slots have
        // to run at the moment the store emits.
        connect(m_store, &AssetDataStore::beginInsert, this, &MediaMetaDataAssetModel::onBeginInsert);
        connect(m_store, &AssetDataStore::endInsert, this, &MediaMetaDataAssetModel::onEndInsert);
        connect(m_store, &AssetDataStore::beginRemove, this, &MediaMetaDataAssetModel::onBeginRemove);
        connect(m_store, &AssetDataStore::endRemove, this, &MediaMetaDataAssetModel::onEndRemove);
        connect(m_store, &AssetDataStore::beginClear, this, &MediaMetaDataAssetModel::onBeginClear);
        connect(m_store, &AssetDataStore::endClear, this, &MediaMetaDataAssetModel::onEndClear);
        connect(m_store, &AssetDataStore::dataChanged, this, &MediaMetaDataAssetModel::onDataChanged);
        followStoreSettings();
    }
    endResetModel();
}

AssetEntry MediaMetaDataAssetModel::entry(const QModelIndex &index) const
{
    // The pointer is null for an invalid or foreign index, which gives a default entry. Past this
    // test m_store is set, as the pointer came from it.
    AssetEntry *own = rowEntry(index);
    if (!own)
        return AssetEntry();
    // The media space is stamped on a copy, so the store's own entry keeps its value; a null store
    // UUID leaves the copy's as it was.
    AssetEntry copy(*own);
    const QUuid space = m_store->mediaSpaceUUID();
    if (!space.isNull())
        copy.mediaSpaceUUID = space;
    return copy;
}

QString MediaMetaDataAssetModel::displayName(const QModelIndex &index) const
{
    return EntryValues::displayName(rowEntry(index));
}

qint64 MediaMetaDataAssetModel::fileSize(const QModelIndex &index) const
{
    return EntryValues::fileSize(rowEntry(index));
}

QDateTime MediaMetaDataAssetModel::captured(const QModelIndex &index) const
{
    return EntryValues::captured(rowEntry(index));
}

QDateTime MediaMetaDataAssetModel::modified(const QModelIndex &index) const
{
    return EntryValues::modified(rowEntry(index));
}

QString MediaMetaDataAssetModel::videoCodec(const QModelIndex &index) const
{
    return EntryValues::videoCodec(rowEntry(index));
}

QString MediaMetaDataAssetModel::mediaSpace(const QModelIndex &index) const
{
    return EntryValues::mediaSpace(rowEntry(index));
}

QString MediaMetaDataAssetModel::directory(const QModelIndex &index) const
{
    return EntryValues::directory(rowEntry(index));
}

QString MediaMetaDataAssetModel::fileName(const QModelIndex &index) const
{
    return EntryValues::fileName(rowEntry(index));
}

int MediaMetaDataAssetModel::frameWidth(const QModelIndex &index) const
{
    // Gives -1 when there is no such row.
    return EntryValues::frameWidth(rowEntry(index));
}

int MediaMetaDataAssetModel::frameHeight(const QModelIndex &index) const
{
    return EntryValues::frameHeight(rowEntry(index));
}

Media::AspectRatio MediaMetaDataAssetModel::displayAspectRatio(const QModelIndex &index) const
{
    return EntryValues::displayAspectRatio(rowEntry(index));
}

Media::Timecode MediaMetaDataAssetModel::timecodeStart(const QModelIndex &index) const
{
    return EntryValues::timecodeStart(rowEntry(index));
}

Media::Timecode MediaMetaDataAssetModel::timecodeEnd(const QModelIndex &index) const
{
    return EntryValues::timecodeEnd(rowEntry(index));
}

Media::Timecode MediaMetaDataAssetModel::duration(const QModelIndex &index) const
{
    return EntryValues::duration(rowEntry(index));
}

int MediaMetaDataAssetModel::status(const QModelIndex &index) const
{
    return EntryValues::status(rowEntry(index));
}

QString MediaMetaDataAssetModel::extension(const QModelIndex &index) const
{
    return EntryValues::extension(rowEntry(index));
}

QString MediaMetaDataAssetModel::comments(const QModelIndex &index) const
{
    return EntryValues::comments(rowEntry(index));
}

QString MediaMetaDataAssetModel::scene(const QModelIndex &index) const
{
    return EntryValues::scene(rowEntry(index));
}

QString MediaMetaDataAssetModel::take(const QModelIndex &index) const
{
    return EntryValues::take(rowEntry(index));
}

QString MediaMetaDataAssetModel::tape(const QModelIndex &index) const
{
    return EntryValues::tape(rowEntry(index));
}

QString MediaMetaDataAssetModel::project(const QModelIndex &index) const
{
    return EntryValues::project(rowEntry(index));
}

QStringList MediaMetaDataAssetModel::backups(const QModelIndex &index) const
{
    return EntryValues::backups(rowEntry(index));
}

Search::SortDescription MediaMetaDataAssetModel::columnDescription(int column) const
{
    return sortDescriptionOf(column);
}

bool MediaMetaDataAssetModel::isCustomColumn(const QModelIndex &index) const
{
    // The index must be this model's own, as a proxy may arrange its columns differently.
    return index.row() >= 0 && index.column() >= FixedColumnCount && index.model() == this;
}

int MediaMetaDataAssetModel::customColumn(const QString &key) const
{
    return customColumnOf(key, FixedColumnCount);
}

CustomModelField MediaMetaDataAssetModel::customData(const QModelIndex &index) const
{
    if (!isCustomColumn(index))
        return {};
    // Counts from the first custom column: the column at FixedColumnCount is field 0.
    return customField(index.column() - FixedColumnCount, "MediaMetaDataAssetModel");
}

QVariant MediaMetaDataAssetModel::displayRole(int row, int column) const
{
    AssetEntry *entry = rowEntry(row);
    // For callers that have a row number and no index; a missing row gives an invalid QVariant.
    return entry ? displayRole(entry, column) : QVariant();
}

QPixmap MediaMetaDataAssetModel::thumbnail(int row) const
{
    AssetEntry *entry = rowEntry(row);
    if (!entry)
        return {};
    // Uses the same view mode test as the decoration role, so both ask for the same kind of
    // picture.
    return entryThumb(entry, viewMode() == DetailsViewMode);
}

void MediaMetaDataAssetModel::onBeginInsert(int row)
{
    // First and last are the same row: the store announces insertions one at a time, and each
    // needs its own onEndInsert before the next.
    beginInsertRows(QModelIndex(), row, row);
}

void MediaMetaDataAssetModel::onEndInsert()
{
    endInsertRows();
}

void MediaMetaDataAssetModel::onBeginRemove(int row)
{
    // Qt needs this while the row still exists, so that views and persistent indexes can adjust.
    beginRemoveRows(QModelIndex(), row, row);
}

void MediaMetaDataAssetModel::onEndRemove()
{
    endRemoveRows();
}

void MediaMetaDataAssetModel::onDataChanged(int row)
{
    // Without this test, index() would give invalid indexes, which must not go out with
    // dataChanged.
    if (row < 0 || row >= rowCount() || columnCount() < 1)
        return;
    // The signal tells the row and not the value that changed, so the whole row is refreshed,
    // custom columns included.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MediaMetaDataAssetModel::onTemplateChanged()
{
    rebuildCustomColumns("FileModel", FixedColumnCount);
}

void MediaMetaDataAssetModel::onBeginClear()
{
    // Clearing goes out as one reset, not as a removal per row; onEndClear has to follow to close
    // it.
    beginResetModel();
}

void MediaMetaDataAssetModel::onEndClear()
{
    endResetModel();
}
