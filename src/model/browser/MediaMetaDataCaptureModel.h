#pragma once

#include "model/assets/Clip.h"
#include "model/browser/MediaMetaDataModel.h"
#include "model/sequences/Sequence.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QPixmap>
#include <QString>

class QDebug;

// One node of the capture tree: a capture, one of its sources, one output (chunk group) of a
// source, a sequence spanning several files, or a clip row. Owns its children; never owns the
// store's entry it points to.
struct CaptureEntry
{
    enum Kind { Root = 1, Capture = 2, Source = 3, Output = 4, ClipEntry = 5, SpannedSequence = 6 };

    explicit CaptureEntry(int kind);
    // Leaves the parent's child list first, so that no parent keeps a pointer to a node being
    // destroyed, then destroys the children.
    ~CaptureEntry();
    CaptureEntry(const CaptureEntry &) = delete;
    CaptureEntry &operator=(const CaptureEntry &) = delete;

    // The position among the parent's children; 0 for the root.
    int row() const;

    int kind;
    int captureID = -1;
    QString sourceName;
    int outputID = -1;
    QString outputName;
    QExplicitlySharedDataPointer<Qorm::Sequence> sequence;
    AssetEntry *entry = nullptr;
    QList<CaptureEntry *> children;
    CaptureEntry *parent = nullptr;
    QString cachedName;
};

// The clips of an output's rows, of all outputs of a source, of all sources of a capture; in
// child order.
QList<QExplicitlySharedDataPointer<Qorm::Clip>> clipsInOutputEntry(CaptureEntry *node);
QList<QExplicitlySharedDataPointer<Qorm::Clip>> clipsInSourceEntry(CaptureEntry *node);
QList<QExplicitlySharedDataPointer<Qorm::Clip>> clipsInCaptureEntry(CaptureEntry *node);
QDebug &operator<<(QDebug &debug, CaptureEntry *node);

// The browser's capture view: the store's clips grouped by capture, source and output (chunk
// group), or by the sequence that spans them. Group rows show values gathered from the clips
// below them, computed afresh on each request.
class MediaMetaDataCaptureModel : public MediaMetaDataModel
{
    Q_OBJECT

public:
    class MediaMetaDataCaptureModelPrivate;

    explicit MediaMetaDataCaptureModel(QObject *parent = nullptr);
    ~MediaMetaDataCaptureModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Starts from an empty tree, then places the store's entries.
    void setStore(AssetDataStore *store) override;
    AssetEntry entry(const QModelIndex &index) const override;
    QString displayName(const QModelIndex &index) const override;
    qint64 fileSize(const QModelIndex &index) const override;
    QDateTime captured(const QModelIndex &index) const override;
    QDateTime modified(const QModelIndex &index) const override;
    QString videoCodec(const QModelIndex &index) const override;
    QString mediaSpace(const QModelIndex &index) const override;
    QString directory(const QModelIndex &index) const override;
    QString fileName(const QModelIndex &index) const override;
    int frameWidth(const QModelIndex &index) const override;
    int frameHeight(const QModelIndex &index) const override;
    Media::AspectRatio displayAspectRatio(const QModelIndex &index) const override;
    Media::Timecode timecodeStart(const QModelIndex &index) const override;
    Media::Timecode timecodeEnd(const QModelIndex &index) const override;
    Media::Timecode duration(const QModelIndex &index) const override;
    int status(const QModelIndex &index) const override;
    QString extension(const QModelIndex &index) const override;
    QString comments(const QModelIndex &index) const override;
    QString scene(const QModelIndex &index) const override;
    QString take(const QModelIndex &index) const override;
    QString tape(const QModelIndex &index) const override;
    QString project(const QModelIndex &index) const override;
    QStringList backups(const QModelIndex &index) const override;
    Search::SortDescription columnDescription(int column) const override;

    // Each appends one node below the parent index's node (the root for an invalid index).
    CaptureEntry *insertCapture(const QModelIndex &parent, int captureID);
    CaptureEntry *insertSpanned(const QModelIndex &parent, QExplicitlySharedDataPointer<Qorm::Sequence> sequence);
    CaptureEntry *insertSource(const QModelIndex &parent, const QString &sourceName);
    CaptureEntry *insertOutput(const QModelIndex &parent, int outputID, const QString &outputName);
    CaptureEntry *insertEntry(const QModelIndex &parent, AssetEntry *entry);

public slots:
    void onDataChanged(int row);
    void onEntryAdded(AssetEntry *entry);
    void onEntryRemoved(AssetEntry *entry);
    void onBeginClear();
    void onEndClear();
    void onCaptureClipEntryAdded(AssetEntry *entry);
    void onSpannedClipEntryAdded(AssetEntry *entry);

protected:
    void thumbnailCame(AssetEntry *entry) override;

private:
    CaptureEntry *root() const;
    CaptureEntry *nodeOf(const QModelIndex &index) const;
    // The node's index at the column; the invalid index for the root.
    QModelIndex indexOf(CaptureEntry *node, int column = 0) const;
    CaptureEntry *insertNode(const QModelIndex &parent, CaptureEntry *node);
    void emitRowChanged(CaptureEntry *node);
    void removeAllNodes();

    QString nodeName(CaptureEntry *node) const;
    qint64 nodeSize(CaptureEntry *node) const;
    QDateTime nodeModified(CaptureEntry *node) const;
    QDateTime nodeCaptured(CaptureEntry *node) const;
    int nodeStatus(CaptureEntry *node) const;
    QPixmap nodeThumbnail(CaptureEntry *node) const;
    AssetEntry nodeEntry(CaptureEntry *node) const;

    MediaMetaDataCaptureModelPrivate *d;
};
