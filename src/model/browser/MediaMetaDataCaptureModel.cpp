/*
 * Turns the flat list of entries in an AssetDataStore into a tree of rows for item views. Clips
 * with a capture ID are placed under a capture, a source and an output node; the others hang below
 * a node for their spanned sequence. The store's signals drive the tree: additions build missing
 * groups on the way down, removals take emptied groups away on the way up, and a clear runs as one
 * model reset. Model indexes carry a pointer to their node, so nodes are added or deleted inside
 * the matching begin and end calls. Group rows work out most of what they show from the nodes
 * below them when asked.
 */
#include "model/browser/MediaMetaDataCaptureModel.h"
#include "LibraryLogging.h"
#include "model/entries/AssetEntry.h"
#include "model/stores/AssetDataStore.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "util/core/RichText.h"
#include "util/files/FileSize.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSize>

#include <algorithm>
#include <functional>

using ClipPtr = QExplicitlySharedDataPointer<Qorm::Clip>;
using SequencePtr = QExplicitlySharedDataPointer<Qorm::Sequence>;

namespace {

// Sizes both column tables and bounds every column check. The numbered cases in data() follow the
// same positions, so a new column has to be added in all of these places.
const int columnTotal = 9;

// Indexed by column: columnDescription() turns a column into its sort field here, so the order
// must match columnTitles and the cases in data().
const Search::Field columnFields[columnTotal] = {
    Search::CLIPNAME,
    Search::FILE_SIZE,
    Search::FRAME_SIZE,
    Search::MODIFIED,
    Search::FILE_TYPE,
    Search::VIDEO_CODEC,
    Search::CLIP_START_TIME,
    Search::CLIP_END_TIME,
    Search::STATUS,
};

// QT_TRANSLATE_NOOP just marks the texts for extraction; headerData() translates them with tr().
// The context string has to stay equal to the class name, or tr() would look the titles up in
// another context.
const char *const columnTitles[columnTotal] = {
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "Name"),
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "Size"),
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "Res."),
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "Modified"),
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "File type"),
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "Codec"),
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "Timecode Start"),
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "Timecode End"),
    QT_TRANSLATE_NOOP("MediaMetaDataCaptureModel", "Status"),
};

// Singled out because nodeStatus() merges this bit by another rule than the rest.
const int recordingBit = Qorm::ClipData::ClipRecording;

// The first match met checking the node, then its children, then below each child in turn.
CaptureEntry *findNear(CaptureEntry *node, const std::function<bool(const CaptureEntry *)> &match)
{
    if (match(node))
        return node;
    for (CaptureEntry *child : qAsConst(node->children)) {
        if (match(child))
            return child;
    }
    // The recursion tests each child a second time as its own start node, so a match function must
    // be a plain comparison without side effects. With children A and B, both are tested before
    // anything below A, but all below A comes before anything below B.
    for (CaptureEntry *child : qAsConst(node->children)) {
        if (CaptureEntry *found = findNear(child, match))
            return found;
    }
    return nullptr;
}

// The first match met checking each node before its children, depth first.
CaptureEntry *findDepthFirst(CaptureEntry *node, const std::function<bool(const CaptureEntry *)> &match)
{
    if (match(node))
        return node;
    for (CaptureEntry *child : qAsConst(node->children)) {
        if (CaptureEntry *found = findDepthFirst(child, match))
            return found;
    }
    return nullptr;
}

// Compares entry pointers and does not read through the entry, so it finds the node of exactly
// that object, not of an equal one.
CaptureEntry *findEntryNode(CaptureEntry *root, const AssetEntry *entry)
{
    // A null entry must not match a group node, whose entry is null too.
    if (!entry)
        return nullptr;
    return findNear(root, [entry](const CaptureEntry *node) { return node->entry == entry; });
}

// The first node with an entry on the node's first-child chain.
AssetEntry *firstEntry(CaptureEntry *node)
{
    // Goes down through first children alone: when that chain ends without an entry, a later
    // sibling that has one is not looked at.
    for (CaptureEntry *at = node; at; at = at->children.isEmpty() ? nullptr : at->children.first()) {
        if (at->entry)
            return at->entry;
    }
    return nullptr;
}

// The clip of the node's own entry, when it is valid.
ClipPtr ownClip(CaptureEntry *node)
{
    if (node && node->entry && node->entry->clip && node->entry->clip->isValid())
        return node->entry->clip;
    return ClipPtr();
}

// Like firstEntry(), but passes over nodes whose clip is missing or invalid and goes on below
// them. A null node gives a null clip, so callers can pass the result of nodeOf() unchecked.
ClipPtr representativeClip(CaptureEntry *node)
{
    for (CaptureEntry *at = node; at; at = at->children.isEmpty() ? nullptr : at->children.first()) {
        if (ClipPtr clip = ownClip(at))
            return clip;
    }
    return ClipPtr();
}

// The latest of two date-times; a null one never wins, however early the other is.
QDateTime later(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    // On equal times the first argument is kept.
    return b > a ? b : a;
}

// Finds the start or end time for a row along its first-child chain. Both ends of a group
// therefore come from that chain, not from its later children.
Media::Timecode chainTimecode(CaptureEntry *node, bool end)
{
    for (CaptureEntry *at = node; at; at = at->children.isEmpty() ? nullptr : at->children.first()) {
        if (!at->entry)
            continue;
        // A time set on the entry itself takes precedence over the one in its clip.
        const Media::Timecode own = end ? at->entry->outTime : at->entry->inTime;
        if (!own.isNull())
            return own;
        // A valid clip ends the walk even when its timecode is null; with an invalid one the
        // search goes on to the first child.
        if (at->entry->clip && at->entry->clip->isValid())
            return end ? at->entry->clip->timecodeEnd() : at->entry->clip->timecodeStart();
    }
    return Media::Timecode();
}

// Gives default data for a null clip too, so callers can chain calls such as frameSize() without a
// check of their own.
Qorm::VideoEssenceData videoOf(const ClipPtr &clip)
{
    // An audio-only clip has none; asking would warn for nothing.
    if (!clip || !clip->hasVideo())
        return Qorm::VideoEssenceData();
    return clip->videoEssenceData();
}

} // namespace

CaptureEntry::CaptureEntry(int kind)
    : kind(kind)
{
}

// Unlinks the node from its parent and deletes everything below it. The AssetEntry it points to is
// left alone. No view is told, so while the model is in use the caller has to announce the removal
// first.
CaptureEntry::~CaptureEntry()
{
    // Loops that delete the first child until the list is empty, here and in removeAllNodes(), end
    // because of this line.
    if (parent)
        parent->children.removeOne(this);
    // Each child takes itself off this list as it goes.
    while (!children.isEmpty())
        delete children.first();
}

// Position among the siblings, found by a linear search on each call, so it stays right after
// earlier siblings are removed. The root has no parent and reports 0.
int CaptureEntry::row() const
{
    return parent ? parent->children.indexOf(const_cast<CaptureEntry *>(this)) : 0;
}

// Takes the clips of the direct children in tree order, which is the order they were inserted.
// Null clips are left out, so the sort in nodeEntry() can dereference every item; invalid clips
// are kept.
QList<ClipPtr> clipsInOutputEntry(CaptureEntry *node)
{
    QList<ClipPtr> clips;
    if (!node)
        return clips;
    for (CaptureEntry *child : qAsConst(node->children)) {
        if (child->entry && child->entry->clip)
            clips << child->entry->clip;
    }
    return clips;
}

// Expects output nodes directly below and clip nodes below those, the shape
// onCaptureClipEntryAdded() builds.
QList<ClipPtr> clipsInSourceEntry(CaptureEntry *node)
{
    QList<ClipPtr> clips;
    if (!node)
        return clips;
    for (CaptureEntry *child : qAsConst(node->children))
        clips << clipsInOutputEntry(child);
    return clips;
}

// One level higher again: the children are taken as sources, whose outputs hold the clips.
QList<ClipPtr> clipsInCaptureEntry(CaptureEntry *node)
{
    QList<ClipPtr> clips;
    if (!node)
        return clips;
    for (CaptureEntry *child : qAsConst(node->children))
        clips << clipsInSourceEntry(child);
    return clips;
}

// Prints the address of the node and then, depth first, those of all nodes below it. A null node
// prints its address line and nothing more.
QDebug &operator<<(QDebug &debug, CaptureEntry *node)
{
    debug << "Entry @" << static_cast<void *>(node) << "\n";
    if (node && !node->children.isEmpty()) {
        debug << "Children:\n";
        for (CaptureEntry *child : qAsConst(node->children))
            debug << child;
    }
    return debug;
}

// Holds the tree; destroying it destroys every node.
class MediaMetaDataCaptureModel::MediaMetaDataCaptureModelPrivate : public QObject
{
public:
    explicit MediaMetaDataCaptureModelPrivate(QObject *parent)
        : QObject(parent)
        , root(new CaptureEntry(CaptureEntry::Root))
    {
    }
    ~MediaMetaDataCaptureModelPrivate() override { delete root; }

    // Stands for the invalid QModelIndex and is not a row itself. It lives as long as this object,
    // so root() can be used without a null check.
    CaptureEntry *root;
    // True between onBeginClear() and onEndClear(). Meanwhile the slots for single entries do
    // nothing, as row signals must not be sent inside an open model reset.
    bool clearing = false;
};

MediaMetaDataCaptureModel::MediaMetaDataCaptureModel(QObject *parent)
    : MediaMetaDataModel(parent)
    , d(new MediaMetaDataCaptureModelPrivate(this))
{
}

MediaMetaDataCaptureModel::~MediaMetaDataCaptureModel()
{
    // The object is also a QObject child of the model. Deleting it here takes it off the parent's
    // child list, so the QObject destructor does not delete it a second time.
    delete d;
}

CaptureEntry *MediaMetaDataCaptureModel::root() const
{
    return d->root;
}

// Gives null for an invalid index and for one of another model, such as a proxy, whose internal
// pointer would not be a CaptureEntry. The root is not returned for an invalid index; callers that
// mean the top level pick root() themselves.
CaptureEntry *MediaMetaDataCaptureModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<CaptureEntry *>(index.internalPointer());
}

// Maps the root to the invalid index, which is how Qt names the top level. The result can
// therefore go straight into beginInsertRows() or beginRemoveRows() as the parent.
QModelIndex MediaMetaDataCaptureModel::indexOf(CaptureEntry *node, int column) const
{
    if (!node || node == root() || !node->parent)
        return QModelIndex();
    return createIndex(node->row(), column, node);
}

QModelIndex MediaMetaDataCaptureModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only the first column holds children; a column outside the nine has no index.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    if (column < 0 || column >= columnTotal)
        return QModelIndex();
    CaptureEntry *node = parent.isValid() ? nodeOf(parent) : root();
    if (!node || row < 0 || row >= node->children.size())
        return QModelIndex();
    // The index holds the bare node pointer, so it must not be used after the node is deleted. Row
    // signals and model resets are what tell views to drop it.
    return createIndex(row, column, node->children.at(row));
}

QModelIndex MediaMetaDataCaptureModel::parent(const QModelIndex &index) const
{
    CaptureEntry *node = nodeOf(index);
    // A top-level row has the root as its parent, and the root has no index of its own.
    if (!node || !node->parent || node->parent == root())
        return QModelIndex();
    return indexOf(node->parent);
}

int MediaMetaDataCaptureModel::rowCount(const QModelIndex &parent) const
{
    // As index() says: a cell past the first column has no children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    CaptureEntry *node = parent.isValid() ? nodeOf(parent) : root();
    return node ? node->children.size() : 0;
}

int MediaMetaDataCaptureModel::columnCount(const QModelIndex &) const
{
    return columnTotal;
}

// Goes through rowCount(), so cells past the first column report no children here too.
bool MediaMetaDataCaptureModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

// Valid cells can be dragged and dropped on; the invalid index, the empty area of a view, keeps
// the base flags. QAbstractItemModel is called directly, so an override in MediaMetaDataModel
// would not be consulted.
Qt::ItemFlags MediaMetaDataCaptureModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractItemModel::flags(index);
    return QAbstractItemModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QVariant MediaMetaDataCaptureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnTotal)
        return QVariant();
    // Translated at each call, so the titles follow the translator installed at that time.
    return tr(columnTitles[section]);
}

// Refuses every edit: the values come from the store's entries.
bool MediaMetaDataCaptureModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

// Refused, like removeRows() below: rows come and go through the store's signals, and a node made
// here would have no entry behind it.
bool MediaMetaDataCaptureModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

bool MediaMetaDataCaptureModel::removeRows(int, int, const QModelIndex &)
{
    return false;
}

// An unknown column gives a default description, a known one its field in ascending order.
Search::SortDescription MediaMetaDataCaptureModel::columnDescription(int column) const
{
    if (column < 0 || column >= columnTotal)
        return Search::SortDescription();
    return Search::SortDescription(columnFields[column], Qt::AscendingOrder);
}

// Tree changes

CaptureEntry *MediaMetaDataCaptureModel::insertNode(const QModelIndex &parent, CaptureEntry *node)
{
    // An invalid parent index means the top level; an index this model does not know falls back to
    // it as well.
    CaptureEntry *parentNode = parent.isValid() ? nodeOf(parent) : root();
    if (!parentNode)
        parentNode = root();
    // The new row goes last: a parent with three children gets row 3. The row is announced before
    // the list changes, as Qt requires, and the parent link is set before endInsertRows() lets
    // views ask for it.
    const int row = parentNode->children.size();
    beginInsertRows(indexOf(parentNode), row, row);
    node->parent = parentNode;
    parentNode->children.append(node);
    endInsertRows();
    return node;
}

// Covers the whole row, columns 0 to 8, since one change below a group can alter several of its
// cells.
void MediaMetaDataCaptureModel::emitRowChanged(CaptureEntry *node)
{
    emit dataChanged(indexOf(node, 0), indexOf(node, columnCount() - 1));
}

// The ID is set before insertNode(), because views may read the row as soon as the insertion ends.
// The insert methods below keep the same order.
CaptureEntry *MediaMetaDataCaptureModel::insertCapture(const QModelIndex &parent, int captureID)
{
    auto *node = new CaptureEntry(CaptureEntry::Capture);
    node->captureID = captureID;
    insertNode(parent, node);
    emitRowChanged(node);
    return node;
}

// The node shares ownership of the sequence, whose address later identifies the group in
// onSpannedClipEntryAdded().
CaptureEntry *MediaMetaDataCaptureModel::insertSpanned(const QModelIndex &parent, SequencePtr sequence)
{
    auto *node = new CaptureEntry(CaptureEntry::SpannedSequence);
    node->sequence = std::move(sequence);
    insertNode(parent, node);
    emitRowChanged(node);
    return node;
}

CaptureEntry *MediaMetaDataCaptureModel::insertSource(const QModelIndex &parent, const QString &sourceName)
{
    auto *node = new CaptureEntry(CaptureEntry::Source);
    node->sourceName = sourceName;
    insertNode(parent, node);
    emitRowChanged(node);
    return node;
}

// The ID is what later clips are matched by; the name is just the text shown.
CaptureEntry *MediaMetaDataCaptureModel::insertOutput(
    const QModelIndex &parent, int outputID, const QString &outputName)
{
    auto *node = new CaptureEntry(CaptureEntry::Output);
    node->outputID = outputID;
    node->outputName = outputName;
    insertNode(parent, node);
    emitRowChanged(node);
    return node;
}

// Keeps the bare entry pointer, so the node has to go before the store's entry does.
CaptureEntry *MediaMetaDataCaptureModel::insertEntry(const QModelIndex &parent, AssetEntry *entry)
{
    auto *node = new CaptureEntry(CaptureEntry::ClipEntry);
    node->entry = entry;
    insertNode(parent, node);
    // Every group above shows new aggregates: topmost first, the new row last.
    QList<CaptureEntry *> chain;
    // For a clip in a capture the chain is capture, source, output, clip, which makes four change
    // signals in that order.
    for (CaptureEntry *at = node; at && at != root(); at = at->parent)
        chain.prepend(at);
    for (CaptureEntry *at : qAsConst(chain))
        emitRowChanged(at);
    return node;
}

// Sends no signals: callers run it between beginResetModel() and endResetModel().
void MediaMetaDataCaptureModel::removeAllNodes()
{
    while (!root()->children.isEmpty())
        delete root()->children.first();
}

void MediaMetaDataCaptureModel::setStore(AssetDataStore *store)
{
    // Drops all connections from the old store to this model at once, so its later signals cannot
    // touch the new tree. Setting the same store again does not connect it twice either.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    // The nodes point into the previous store's entries, which this model no longer follows;
    // the entries of the store attached now are placed afresh.
    if (!root()->children.isEmpty()) {
        beginResetModel();
        removeAllNodes();
        endResetModel();
    }
    m_store = store;
    // With a null store the model stays empty and unconnected.
    if (!store)
        return;
    connect(store, &AssetDataStore::dataChanged, this, &MediaMetaDataCaptureModel::onDataChanged);
    connect(store, &AssetDataStore::entryAdded, this, &MediaMetaDataCaptureModel::onEntryAdded);
    connect(store, &AssetDataStore::entryRemoved, this, &MediaMetaDataCaptureModel::onEntryRemoved);
    connect(store, &AssetDataStore::beginClear, this, &MediaMetaDataCaptureModel::onBeginClear);
    connect(store, &AssetDataStore::endClear, this, &MediaMetaDataCaptureModel::onEndClear);
    followStoreSettings();
    // Entries already in the store take the same path as later ones, so grouping is decided in one
    // place.
    for (int row = 0; row < store->count(); ++row)
        onEntryAdded(store->entry(row));
}

// Chooses the branch of the tree for an entry. An entry without a clip gets no row.
void MediaMetaDataCaptureModel::onEntryAdded(AssetEntry *entry)
{
    if (!entry)
        return;
    qCDebug(lcLibrary) << "MediaMetaDataCaptureModel::onEntryAdded new_entry:" << entry->getName();
    if (d->clearing)
        return;
    if (!entry->clip)
        return;
    // A capture ID takes precedence, even when the entry also has a spanned sequence.
    if (entry->clip->capture().captureID() != -1) {
        onCaptureClipEntryAdded(entry);
    } else if (entry->spannedSequence) {
        onSpannedClipEntryAdded(entry);
    } else {
        // The one-clip sequence is stored in the entry itself, so it has one from now on. As
        // groups are matched by sequence address, this clip gets a top-level node of its own.
        entry->spannedSequence
            = SequencePtr(new Qorm::Sequence(QList<ClipPtr> {entry->clip}, Qorm::Sequence::SEQUENCE_CAPTURE));
        onSpannedClipEntryAdded(entry);
        qCWarning(lcLibrary) << "No capture ID and no spanned clip sequence - created dummy sequence";
    }
}

// Finds or creates the capture, source and output in turn, then adds the clip. The first clip of a
// capture makes four insertions; a second one with the same capture, source and chunk group makes
// one.
void MediaMetaDataCaptureModel::onCaptureClipEntryAdded(AssetEntry *entry)
{
    if (!entry || !entry->clip)
        return;
    const ClipPtr clip = entry->clip;
    const Qorm::CaptureData capture = clip->capture();
    qCDebug(lcLibrary) << "onClipEntryAdded:" << capture.captureID() << clip->clipName() << capture.source()
                       << clip->extension();
    // A clip without video gets no row, so later signals for its entry find no node and do
    // nothing.
    if (!clip->hasVideo())
        return;

    const int captureID = capture.captureID();
    CaptureEntry *captureNode = findNear(root(), [captureID](const CaptureEntry *node) {
        return node->kind == CaptureEntry::Capture && node->captureID == captureID;
    });
    if (!captureNode)
        captureNode = insertCapture(QModelIndex(), captureID);

    const QString sourceName = capture.source().isEmpty() ? tr("Source") : capture.source();
    // The search starts at the capture node, so a source of the same name in another capture is
    // not taken.
    CaptureEntry *sourceNode = findNear(captureNode, [&sourceName](const CaptureEntry *node) {
        return node->kind == CaptureEntry::Source && node->sourceName == sourceName;
    });
    if (!sourceNode)
        sourceNode = insertSource(indexOf(captureNode), sourceName);

    // Outputs are told apart by chunk group alone: two groups may share a codec.
    const int outputID = capture.chunkGroupID();
    CaptureEntry *outputNode = findNear(sourceNode, [outputID](const CaptureEntry *node) {
        return node->kind == CaptureEntry::Output && node->outputID == outputID;
    });
    // The name comes from the codec of the first clip and is not changed by later clips of the
    // group.
    if (!outputNode)
        outputNode = insertOutput(indexOf(sourceNode), outputID, clip->videoCodecName());

    insertEntry(indexOf(outputNode), entry);
}

void MediaMetaDataCaptureModel::onSpannedClipEntryAdded(AssetEntry *entry)
{
    if (!entry || !entry->spannedSequence)
        return;
    const Qorm::Sequence *sequence = entry->spannedSequence.data();
    // Compares sequence addresses, not contents: parts of one recording share a row when their
    // entries point to the same Sequence object.
    CaptureEntry *node = findDepthFirst(root(), [sequence](const CaptureEntry *at) {
        return at->kind == CaptureEntry::SpannedSequence && at->sequence.data() == sequence;
    });
    if (!node)
        node = insertSpanned(QModelIndex(), entry->spannedSequence);
    insertEntry(indexOf(node), entry);
}

void MediaMetaDataCaptureModel::onEntryRemoved(AssetEntry *entry)
{
    if (d->clearing)
        return;
    // An entry without a node gives null, and the loop below does not run.
    CaptureEntry *node = findEntryNode(root(), entry);
    while (node) {
        // Both the parent and its child count are read before the delete. A count below 2 means
        // this node is the last child. Removing the one clip of a capture therefore runs four
        // rounds: clip, output, source, capture.
        CaptureEntry *parentNode = node->parent;
        // A group left empty goes too, never the root.
        const bool emptiesParent = parentNode != root() && parentNode->children.size() < 2;
        // The row and the parent index must be taken while the node is still in the list, and
        // announced before the delete.
        const int row = node->row();
        beginRemoveRows(indexOf(parentNode), row, row);
        delete node;
        endRemoveRows();
        node = emptiesParent ? parentNode : nullptr;
    }
}

// The row counts entries in the store, not rows of this tree, so it is translated through the
// entry pointer.
void MediaMetaDataCaptureModel::onDataChanged(int row)
{
    if (d->clearing || !m_store || row < 0 || row >= m_store->count())
        return;
    if (CaptureEntry *node = findEntryNode(root(), m_store->entry(row)))
        emitRowChanged(node);
}

void MediaMetaDataCaptureModel::thumbnailCame(AssetEntry *entry)
{
    // The groups above show their first clip's picture.
    CaptureEntry *node = d->clearing ? nullptr : findEntryNode(root(), entry);
    // Starts at the parent: the clip's own row gets no signal from here.
    for (CaptureEntry *at = node ? node->parent : nullptr; at && at != root(); at = at->parent)
        emitRowChanged(at);
}

// Opens a reset that stays open until onEndClear(), so the store has to send the two signals as a
// pair. The nodes go now because they point to entries the store is about to drop.
void MediaMetaDataCaptureModel::onBeginClear()
{
    beginResetModel();
    removeAllNodes();
    d->clearing = true;
}

void MediaMetaDataCaptureModel::onEndClear()
{
    // Lowered before the reset ends, so code that reacts to the reset finds the slots working
    // again.
    d->clearing = false;
    endResetModel();
}

// What the rows show

QString MediaMetaDataCaptureModel::nodeName(CaptureEntry *node) const
{
    // Decided by which fields are filled, not by kind: a source name, then an output name, then
    // the first entry below or at the node.
    if (!node->sourceName.isEmpty())
        return node->sourceName;
    if (!node->outputName.isEmpty())
        return node->outputName;
    // A capture without children has nothing to be named after yet, which is its state right after
    // insertCapture().
    if (node->captureID == -1 || node->children.isEmpty()) {
        AssetEntry *first = firstEntry(node);
        return first ? first->getName() : QString();
    }
    if (node->cachedName.isEmpty()) {
        // A capture is named after its first clip without the clip's running number.
        AssetEntry *first = firstEntry(node);
        QString name = first ? first->getName() : QString();
        static const QRegularExpression numbered(QRegularExpression::anchoredPattern(QStringLiteral("(.*)-[0-9]*$")));
        const QRegularExpressionMatch match = numbered.match(name);
        // The greedy group cuts at the last hyphen when just digits, or nothing, follow it:
        // "Day-2-015" becomes "Day-2", while "Day-2b" has no match and stays whole.
        if (match.hasMatch())
            name = match.captured(1);
        // Kept for later calls. An empty result counts as not cached and is worked out again next
        // time.
        node->cachedName = name;
    }
    return node->cachedName;
}

// A valid clip of its own answers for the node; otherwise the children are added up. Clips of 300
// and 200 bytes give 500 for their output, and for the source and capture above if they hold
// nothing else. A node without a valid clip or children adds 0.
qint64 MediaMetaDataCaptureModel::nodeSize(CaptureEntry *node) const
{
    if (const ClipPtr clip = ownClip(node))
        return clip->clipSize();
    qint64 size = 0;
    for (CaptureEntry *child : qAsConst(node->children))
        size += nodeSize(child);
    return size;
}

// The time of the clip's video file, or the latest one found below a group. Children without a
// valid time do not affect the result.
QDateTime MediaMetaDataCaptureModel::nodeModified(CaptureEntry *node) const
{
    if (const ClipPtr clip = ownClip(node))
        return videoOf(clip).fileData().modified().toLocalTime();
    QDateTime latest;
    for (CaptureEntry *child : qAsConst(node->children))
        latest = later(latest, nodeModified(child));
    return latest.toLocalTime();
}

// Works like nodeModified(), but with the capture time from the clip's metadata; a group likewise
// shows its latest, not its earliest.
QDateTime MediaMetaDataCaptureModel::nodeCaptured(CaptureEntry *node) const
{
    if (const ClipPtr clip = ownClip(node))
        return clip->metaData().captured().toLocalTime();
    QDateTime latest;
    for (CaptureEntry *child : qAsConst(node->children))
        latest = later(latest, nodeCaptured(child));
    return latest.toLocalTime();
}

int MediaMetaDataCaptureModel::nodeStatus(CaptureEntry *node) const
{
    if (const ClipPtr clip = ownClip(node))
        return clip->status();
    // Without this check a group with no children would return the start value 0xFFFF, as if it
    // had all of those bits.
    if (node->children.isEmpty())
        return 0;
    // A bit is set when every child has it, but recording follows the last child.
    int value = 0xFFFF;
    // Setting the recording bit before the AND lets each child decide it anew. Let A be another
    // bit and R recording: children A|R then A give A, while A then A|R give A|R.
    for (CaptureEntry *child : qAsConst(node->children))
        value = (value | recordingBit) & nodeStatus(child);
    return value;
}

QPixmap MediaMetaDataCaptureModel::nodeThumbnail(CaptureEntry *node) const
{
    // Fetched and decoded in the background, never here on the GUI thread.
    if (ownClip(node))
        return entryThumb(node->entry, true);
    if (!node->children.isEmpty()) {
        QPixmap pixmap;
        CaptureEntry *noted = nullptr;
        int lowestIndex = 0;
        for (CaptureEntry *child : qAsConst(node->children)) {
            if (pixmap.isNull())
                pixmap = nodeThumbnail(child);
            // A child without an entry is a group itself. The loop then stops at the first one,
            // and its picture, null or not, is the answer.
            if (!child->entry)
                break;
            // The first part of a recording stands for the whole output.
            const int chunkIndex = child->entry->clip ? child->entry->clip->capture().chunkGroupIndex() : 0;
            // The strict comparison keeps the earlier child on a tie. Chunk indexes 2, 0, 1 pick
            // the second child.
            if (!noted || chunkIndex < lowestIndex) {
                noted = child;
                lowestIndex = chunkIndex;
            }
        }
        return noted ? nodeThumbnail(noted) : pixmap;
    }
    return node->entry ? entryThumb(node->entry, true) : QPixmap();
}

// Builds an entry that stands for the whole row, by value, so the caller holds no pointer into the
// tree.
AssetEntry MediaMetaDataCaptureModel::nodeEntry(CaptureEntry *node) const
{
    switch (node->kind) {
    case CaptureEntry::Capture:
    case CaptureEntry::Source:
    case CaptureEntry::Output: {
        if (node->children.isEmpty())
            return AssetEntry();
        // A group with a single child passes the question down. A capture with one source, one
        // output and one clip thus gives a copy of that clip's own entry, not a combined one.
        if (node->children.size() == 1)
            return nodeEntry(node->children.first());
        if (node->kind == CaptureEntry::Capture) {
            const QList<ClipPtr> clips = clipsInCaptureEntry(node);
            return clips.isEmpty() ? AssetEntry() : AssetEntry(clips);
        }
        if (node->kind == CaptureEntry::Source) {
            const QList<ClipPtr> clips = clipsInSourceEntry(node);
            return clips.isEmpty() ? AssetEntry() : AssetEntry(clips);
        }
        QList<ClipPtr> clips = clipsInOutputEntry(node);
        if (clips.isEmpty())
            return AssetEntry();
        // Clips may have been added out of order, but the sequence needs them by chunk index: 2,
        // 0, 1 becomes 0, 1, 2. The stable sort keeps insertion order where indexes are equal.
        std::stable_sort(clips.begin(), clips.end(), [](const ClipPtr &a, const ClipPtr &b) {
            return a->capture().chunkGroupIndex() < b->capture().chunkGroupIndex();
        });
        return AssetEntry(SequencePtr(new Qorm::Sequence(clips, Qorm::Sequence::SEQUENCE_CAPTURE)), -1);
    }
    case CaptureEntry::SpannedSequence:
        return AssetEntry(node->sequence, -1);
    case CaptureEntry::ClipEntry:
        return node->entry ? AssetEntry(*node->entry) : AssetEntry();
    default:
        return AssetEntry();
    }
}

// Roles other than display are answered inside the first switch; the display role leaves it and
// picks its value by column. Without a store every cell is empty.
QVariant MediaMetaDataCaptureModel::data(const QModelIndex &index, int role) const
{
    if (!m_store || !index.isValid() || index.row() < 0 || index.column() < 0 || index.column() >= columnTotal)
        return QVariant();
    CaptureEntry *node = nodeOf(index);
    if (!node)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        break;
    case Qt::DecorationRole:
        if (column == 0)
            return nodeThumbnail(node);
        return QVariant();
    case Qt::ToolTipRole:
        // Clip, source and output names come from outside: shown as written.
        return RichText::fromPlain(nodeName(node));
    case Qt::TextAlignmentRole:
        if (column == 0)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == 1)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::SizeHintRole:
        return QSize(100, 32);
    case StatusRole:
        if (column == 0)
            return nodeStatus(node);
        return QVariant();
    case ColourRole:
        // Group nodes have no entry and give an invalid colour, and for LogEntryRole below they
        // give false.
        if (column == 0)
            return node->entry ? node->entry->color : QColor();
        return QVariant();
    case LogEntryRole:
        if (column == 0)
            return node->entry && node->entry->logEntryID != -1;
        return QVariant();
    default:
        return QVariant();
    }

    // One is the row's own clip, the other the first valid one down the chain. The recording texts
    // need the former, so they appear on clip rows, while resolution, type and codec are filled in
    // for groups too.
    const ClipPtr own = ownClip(node);
    const ClipPtr shown = representativeClip(node);
    switch (column) {
    case 0:
        return nodeName(node);
    case 1:
        if (own && own->isRecording())
            return QStringLiteral("Recording");
        return FileSize::toString(quint64(nodeSize(node)), FileSize::Base1024, 2);
    case 2: {
        const Media::FrameSize size = videoOf(shown).frameSize();
        // A row without a valid clip shows "0 x 0".
        return QStringLiteral("%1 x %2").arg(shown ? size.width() : 0).arg(shown ? size.height() : 0);
    }
    case 3:
        // Returned as a date-time, not as text, so a view or proxy can still format or compare it.
        return nodeModified(node);
    case 4:
        return shown ? shown->extension().toUpper() : QString();
    case 5:
        return shown ? shown->videoCodecName() : QString();
    case 6:
        return timecodeStart(index).toString(Media::Timecode::FormatDisplay);
    case 7:
        // A non-null own clip implies a non-null entry, which makes the access to outTime valid.
        // An out time set on the entry is shown even while the clip records.
        if (own && node->entry->outTime.isNull() && own->isRecording())
            return QStringLiteral("--:--:--:--");
        return timecodeEnd(index).toString(Media::Timecode::FormatDisplay);
    case 8:
        // A group's text is made from the merged bits, the same value that StatusRole returns.
        return Qorm::ClipData::statusToString(Qorm::ClipData::ClipStatus(nodeStatus(node)));
    default:
        return QVariant();
    }
}

// The typed row values

AssetEntry MediaMetaDataCaptureModel::entry(const QModelIndex &index) const
{
    CaptureEntry *node = nodeOf(index);
    return node ? nodeEntry(node) : AssetEntry();
}

QString MediaMetaDataCaptureModel::displayName(const QModelIndex &index) const
{
    CaptureEntry *node = nodeOf(index);
    return node ? nodeName(node) : QString();
}

// The plain byte count, also for a clip that is recording, where the size column shows a word
// instead.
qint64 MediaMetaDataCaptureModel::fileSize(const QModelIndex &index) const
{
    CaptureEntry *node = nodeOf(index);
    return node ? nodeSize(node) : 0;
}

QDateTime MediaMetaDataCaptureModel::captured(const QModelIndex &index) const
{
    CaptureEntry *node = nodeOf(index);
    return node ? nodeCaptured(node) : QDateTime();
}

QDateTime MediaMetaDataCaptureModel::modified(const QModelIndex &index) const
{
    CaptureEntry *node = nodeOf(index);
    return node ? nodeModified(node) : QDateTime();
}

// Returns 0 both for an unknown index and for a row with no status bit set.
int MediaMetaDataCaptureModel::status(const QModelIndex &index) const
{
    CaptureEntry *node = nodeOf(index);
    return node ? nodeStatus(node) : 0;
}

// Takes the first valid clip below the row. An unknown index becomes a null node and then a null
// clip, so the one check covers both cases; the getters down to project() work the same way.
QString MediaMetaDataCaptureModel::videoCodec(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? clip->videoCodecName() : QString();
}

// The extension as the clip gives it; the type column shows it in upper case.
QString MediaMetaDataCaptureModel::extension(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? clip->extension() : QString();
}

int MediaMetaDataCaptureModel::frameWidth(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? videoOf(clip).frameSize().width() : 0;
}

int MediaMetaDataCaptureModel::frameHeight(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? videoOf(clip).frameSize().height() : 0;
}

Media::AspectRatio MediaMetaDataCaptureModel::displayAspectRatio(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? videoOf(clip).displayAspectRatio() : Media::AspectRatio();
}

QString MediaMetaDataCaptureModel::scene(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? clip->metaData().scene() : QString();
}

QString MediaMetaDataCaptureModel::take(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? clip->metaData().take() : QString();
}

QString MediaMetaDataCaptureModel::tape(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? clip->capture().tape() : QString();
}

QString MediaMetaDataCaptureModel::project(const QModelIndex &index) const
{
    const ClipPtr clip = representativeClip(nodeOf(index));
    return clip ? clip->capture().project() : QString();
}

// Needs no check of the index: for a null node chainTimecode() returns a null timecode.
Media::Timecode MediaMetaDataCaptureModel::timecodeStart(const QModelIndex &index) const
{
    return chainTimecode(nodeOf(index), false);
}

Media::Timecode MediaMetaDataCaptureModel::timecodeEnd(const QModelIndex &index) const
{
    return chainTimecode(nodeOf(index), true);
}

// Asks the first entry, not the first valid clip, so backups are reported even when that entry's
// clip is invalid.
QStringList MediaMetaDataCaptureModel::backups(const QModelIndex &index) const
{
    CaptureEntry *node = nodeOf(index);
    AssetEntry *first = node ? firstEntry(node) : nullptr;
    return first ? first->backups() : QStringList();
}

// Gives a null timecode for every row, so callers cannot take a length from this model.
Media::Timecode MediaMetaDataCaptureModel::duration(const QModelIndex &) const
{
    return Media::Timecode();
}

// This getter and the three below return an empty string whatever the index, for clip rows as well
// as groups.
QString MediaMetaDataCaptureModel::mediaSpace(const QModelIndex &) const
{
    return QString();
}

QString MediaMetaDataCaptureModel::directory(const QModelIndex &) const
{
    return QString();
}

QString MediaMetaDataCaptureModel::fileName(const QModelIndex &) const
{
    return QString();
}

QString MediaMetaDataCaptureModel::comments(const QModelIndex &) const
{
    return QString();
}
