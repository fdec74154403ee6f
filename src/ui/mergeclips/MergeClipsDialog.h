#pragma once

#include "media/core/Timecode.h"
#include "model/entries/AssetEntry.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TimecodeEdit;

namespace Qorm {
class CaptureData;
class ClipData;
} // namespace Qorm

namespace MergeClips {

// Where a clip stands in the order of a merge that begins at the start timecode: clips of the
// start's frame rate first, by the frames from the start forward round the clock; clips that
// cannot be measured so (another rate, a null or invalid start) after them; the clip id last.
// A strict weak order whatever the rates.
struct SortKey
{
    bool comparable = false;
    qint64 framesFromStart = 0;
    int clipID = 0;

    bool operator<(const SortKey &other) const;
};

SortKey sortKey(const Media::Timecode &start, const Media::Timecode &clipStart, int clipID);

} // namespace MergeClips

// Turns the chosen clips into one new capture: lists them in timecode order from a start the
// user may change, shows the gaps between them, tells how many log entries and markers move,
// and merges them in the asset database. The counts and the merge run on a background thread.
class MergeClipsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MergeClipsDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MergeClipsDialog() override;

    void setEntries(const QList<AssetEntry> &entries);
    void init();

    // Test seams.
    QList<AssetEntry> entries() const;
    Media::Timecode startTimecode() const;
    QStandardItemModel *model() const;
    QString message() const;
    QPushButton *createButton() const;
    // True while counts or the merge run.
    bool isBusy() const;
    // The merge in place of SQL::Capture::mergeClipsIntoCapture (run on a background thread).
    using Merger = std::function<Qorm::CaptureData(QList<Qorm::ClipData>)>;
    static void setMergerForTesting(Merger merger);

public slots:
    void accept() override;

signals:
    // The counts of a rebuild, or a merge, have come back.
    void workFinished();

public:
    class MergeClipsDialogPrivate;

private:
    MergeClipsDialogPrivate *d;
};
