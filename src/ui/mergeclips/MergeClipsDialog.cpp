/*
 * Lets the user join several clips into one new capture. setEntries filters the clips and fills
 * the edits, init sorts them and builds the table, and the Sort button repeats that from the typed
 * start timecode. A rebuild that finds clips and no gap counts log entries and markers in the
 * background, with the create button disabled until the answer arrives. Accepting runs the merge
 * in the background as well and closes the dialog only when a valid capture comes back.
 */
#include "MergeClipsDialog.h"
#include "LibraryLogging.h"
#include "MergeClipsDialogPrivate.h"

#include "database/logging/Logging.h"
#include "database/logging/MergeClips.h"
#include "database/markers/OldMarkers.h"
#include "model/assets/Thumbnail.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "ui/time/TimecodeEdit.h"
#include "util/thread/BackgroundCall.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace MergeClips {

bool SortKey::operator<(const SortKey &other) const
{
    // Clips that can be measured from the start come before those that cannot. The latter are
    // ordered by clip ID alone, which also settles equal distances, so two different clips never
    // tie.
    if (comparable != other.comparable)
        return comparable;
    if (comparable && framesFromStart != other.framesFromStart)
        return framesFromStart < other.framesFromStart;
    return clipID < other.clipID;
}

// The distance in frames from start forward to the clip, wrapping at midnight. The key stays
// non-comparable when either timecode is invalid or the frame rates differ, because frame counts
// at different rates cannot be subtracted.
SortKey sortKey(const Media::Timecode &start, const Media::Timecode &clipStart, int clipID)
{
    SortKey key;
    key.clipID = clipID;
    if (!start.isValid() || !clipStart.isValid() || !(start.frameRate() == clipStart.frameRate()))
        return key;
    // Frames in a day at the rate: the last frame of the day, plus one.
    const qint64 day = Media::Timecode::fromFrameCount(-1, start.frameRate()).totalFrames() + 1;
    if (day <= 0)
        return key;
    key.comparable = true;
    // The % operator keeps the sign of a negative difference, so a day is added and the remainder
    // taken again. At 25 fps a day has 2160000 frames: from 23:00:00:00 (2070000) to 01:00:00:00
    // (90000) is -1980000, which becomes 180000, two hours later.
    key.framesFromStart = ((clipStart.totalFrames() - start.totalFrames()) % day + day) % day;
    return key;
}

} // namespace MergeClips

namespace {

std::mutex mergerMutex;
// Replaces the database merge while set; empty means the real one. Shared by all dialogs and
// guarded by mergerMutex.
MergeClipsDialog::Merger mergerOverride;

using Private = MergeClipsDialog::MergeClipsDialogPrivate;

// Totals carried from the background count to its reply. When failed is set, at least one query
// gave no count and the totals are incomplete.
struct Counts
{
    int entries = 0;
    int markers = 0;
    bool failed = false;
};

QString dateText(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QLocale::system().dateTimeFormat(QLocale::LongFormat))
                          : QString();
}

} // namespace

MergeClipsDialog::MergeClipsDialogPrivate::MergeClipsDialogPrivate(MergeClipsDialog *dialog)
    : QObject(dialog)
    , dialog(dialog)
{
    dialog->setObjectName(QStringLiteral("Dialog"));
    dialog->setWindowTitle(QCoreApplication::translate("Dialog", "Create Capture"));
    dialog->resize(766, 508);
    auto *layout = new QVBoxLayout(dialog);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *first = new QHBoxLayout;
    first->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(QCoreApplication::translate("Dialog", "Start Timecode:"), dialog);
    label->setObjectName(QStringLiteral("label"));
    startTimeEdit = new TimecodeEdit(dialog);
    startTimeEdit->setObjectName(QStringLiteral("startTimeEdit"));
    startTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss:zzz"));
    startTimeEdit->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    startTimeEdit->setAccessibleName(QCoreApplication::translate("Dialog", "Start Timecode"));
    label->setBuddy(startTimeEdit);
    sortButton = new QPushButton(QCoreApplication::translate("Dialog", "Sort"), dialog);
    sortButton->setObjectName(QStringLiteral("pushButton_update"));
    sortButton->setToolTip(QCoreApplication::translate(
        "Dialog", "Set Start Timecode and 'Sort' to order clips based on alternate Start Timecode"));
    first->addWidget(label);
    first->addWidget(startTimeEdit);
    first->addWidget(sortButton);
    first->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setObjectName(QStringLiteral("horizontalLayout_2"));
    // Adds a label and its line edit to the second row. The spacer goes in front, so the first
    // field is called without one.
    const auto field
        = [&](const char *labelName, const char *text, const char *editName, const char *accessible, bool spacer) {
              if (spacer)
                  second->addItem(new QSpacerItem(37, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
              auto *fieldLabel = new QLabel(QCoreApplication::translate("Dialog", text), dialog);
              fieldLabel->setObjectName(QLatin1String(labelName));
              auto *edit = new QLineEdit(dialog);
              edit->setObjectName(QLatin1String(editName));
              edit->setAccessibleName(QCoreApplication::translate("Dialog", accessible));
              fieldLabel->setBuddy(edit);
              second->addWidget(fieldLabel);
              second->addWidget(edit);
              return edit;
          };
    source = field("label_3", "Source:", "lineEdit_source", "Source", false);
    project = field("label_4", "Project:", "lineEdit_project", "Project", true);
    tape = field("label_5", "Tape:", "lineEdit_tape", "Tape", true);
    layout->addLayout(second);
    table = new QTableView(dialog);
    table->setObjectName(QStringLiteral("tableView"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table, 1);
    messageLabel = new QLabel(QCoreApplication::translate("Dialog", "Error"), dialog);
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(messageLabel);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    createButton = buttonBox->button(QDialogButtonBox::Ok);
    createButton->setText(text("Create Capture"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(text("Close"));
    // Ok leads to this class's accept, which starts the merge and leaves the dialog open until the
    // merge is done.
    connect(buttonBox, &QDialogButtonBox::accepted, dialog, &MergeClipsDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(sortButton, &QPushButton::clicked, this, &MergeClipsDialogPrivate::onUpdateClipList);
}

MergeClipsDialog::MergeClipsDialogPrivate::~MergeClipsDialogPrivate()
{
    // The model is created without a parent, and a view does not take ownership of its model, so
    // it is deleted here.
    delete model;
}

void MergeClipsDialog::MergeClipsDialogPrivate::setMessage(const QString &message, bool error)
{
    messageLabel->setText(message);
    messageLabel->setProperty("error", error);
    // Applies the style sheet again for the new property value.
    messageLabel->setStyleSheet(QStringLiteral("foo"));
}

void MergeClipsDialog::MergeClipsDialogPrivate::sortEntries()
{
    // With an invalid start no clip is comparable, and the order falls back to clip IDs.
    const Media::Timecode start = startTimecode;
    std::stable_sort(entries.begin(), entries.end(), [&start](const AssetEntry &a, const AssetEntry &b) {
        return MergeClips::sortKey(start, a.clip->timecodeStart(), a.clip->clipID())
            < MergeClips::sortKey(start, b.clip->timecodeStart(), b.clip->clipID());
    });
}

// Sorts the entries, refills the table with a row for each clip and each gap, then either blocks
// creation with a message or starts the count. Runs from init and from the Sort button.
void MergeClipsDialog::MergeClipsDialogPrivate::rebuild()
{
    if (!model) {
        model = new QStandardItemModel(0, 5);
        model->setHorizontalHeaderLabels(
            {text("Name"), text("Start"), text("End"), text("Captured"), text("Modified")});
    }
    // Only the rows are removed; clearing the model would drop the column headers as well.
    while (model->rowCount() >= 1)
        model->removeRows(0, model->rowCount());
    sortEntries();
    QSet<int> captures;
    bool gap = false;
    Media::Timecode previousEnd;
    for (int i = 0; i < entries.size(); ++i) {
        AssetEntry &entry = entries[i];
        const Qorm::ClipPtr clip = entry.clip;
        // A set, so that a capture shared by several clips is counted once.
        captures.insert(clip->capture().captureID());
        // The gap row shows the missing frames, both ends included. At 25 fps, an end of
        // 10:00:04:24 followed by a start of 10:00:06:00 gives 10:00:05:00 to 10:00:05:24.
        if (i > 0 && !Media::Timecode::sequential(previousEnd, clip->timecodeStart())) {
            Media::Timecode first = previousEnd;
            first.addFrames(1);
            // Converted to the previous clip's rate so that both ends of the gap row use the same
            // one.
            Media::Timecode last = clip->timecodeStart().toFrameRate(previousEnd.frameRate(), true);
            last.addFrames(-1);
            auto *name = new QStandardItem(QIcon(QStringLiteral(":/icons/warning")), QStringLiteral("Gap"));
            QFont italic = name->font();
            italic.setItalic(true);
            name->setFont(italic);
            model->appendRow({name, new QStandardItem(first.toString(Media::Timecode::FormatColon)),
                new QStandardItem(last.toString(Media::Timecode::FormatColon)), new QStandardItem, new QStandardItem});
            gap = true;
        }
        auto *name = new QStandardItem(clip->clipName());
        const QPixmap thumb = entry.thumbIfReady();
        if (!thumb.isNull())
            name->setData(MediaMetaData::Thumbnail::addStatusIcons(
                              MediaMetaData::Thumbnail::scaleForIcon(thumb), clip->status(), QColor(), false, false, 0),
                Qt::DecorationRole);
        model->appendRow({name, new QStandardItem(clip->timecodeStart().toString(Media::Timecode::FormatColon)),
            new QStandardItem(clip->timecodeEnd().toString(Media::Timecode::FormatColon)),
            new QStandardItem(dateText(entry.captured())), new QStandardItem(dateText(entry.modified()))});
        previousEnd = clip->timecodeEnd();
    }
    table->setModel(model);
    table->horizontalHeader()->resizeSection(0, 300);
    table->verticalHeader()->hide();

    QString problem;
    if (gap)
        problem = text("Timecode gap between clips.");
    else if (entries.isEmpty())
        problem = text("No clips to create capture from.");
    // Advanced before the early return below, so that a count still running for an older list is
    // recognised as outdated even when the new list starts none.
    const int current = ++generation;
    if (!problem.isEmpty()) {
        setMessage(problem + text("Can't create Capture."), true);
        createButton->setEnabled(false);
        return;
    }
    setMessage(QString(), false);
    // The counts are read off the GUI thread; the merge waits for them.
    createButton->setEnabled(false);
    busy = true;
    // The IDs are copied for the background job, which therefore touches no member of the dialog.
    const QList<int> ids = captures.values();
    Thread::runInBackground(
        this,
        [ids] {
            Counts counts;
            for (const int id : ids) {
                // A clip of no capture brings nothing with it.
                if (id <= 0)
                    continue;
                const int entries = SQL::Logging::getCountOfEntriesForCapture(id, {});
                const int markers = SQL::OldMarkers::getCountOfMarkersForCapture(id);
                // A negative count marks a failed query. It is added as 0 below, so counts of 12
                // and -1 total 12 with failed set, not 11.
                if (entries < 0 || markers < 0)
                    counts.failed = true;
                counts.entries += qMax(0, entries);
                counts.markers += qMax(0, markers);
            }
            return counts;
        },
        [this, current](const Counts &counts) {
            // A later rebuild has replaced the list; this answer must not overwrite its message or
            // enable the button.
            if (current != generation)
                return;
            busy = false;
            // Enabled even when counting failed, since the totals are only information for the
            // user and the merge does not use them.
            createButton->setEnabled(true);
            // Unknown counts are not shown as none; the merge itself is all or nothing.
            if (counts.failed) {
                setMessage(text("Failed to count the log entries and markers."), true);
                emit dialog->workFinished();
                return;
            }
            setMessage(QStringLiteral("Merging %1 Log Entries and %2 Markers into new Capture.")
                           .arg(counts.entries)
                           .arg(counts.markers),
                false);
            createButton->setEnabled(true);
            emit dialog->workFinished();
        });
}

// Takes over the typed start timecode and reorders the entries by it. This can change which clip
// comes first, and so which one carries the capture's texts in createCapture.
void MergeClipsDialog::MergeClipsDialogPrivate::onUpdateClipList()
{
    startTimecode = startTimeEdit->timecode();
    rebuild();
}

void MergeClipsDialog::MergeClipsDialogPrivate::createCapture()
{
    // accept can be called without a click on the button, so its disabled state is checked here
    // too; that is what stops a merge across a gap.
    if (busy || entries.isEmpty() || !createButton->isEnabled())
        return;
    // Built in the sorted order, which is the order the merge receives.
    QList<Qorm::ClipData> list;
    for (const AssetEntry &entry : entries)
        list << entry.clip->clipData();
    // The edited texts are set on the first clip's capture only; the other clips in the list are
    // passed on without them.
    list.first().capture().setSource(source->text().trimmed());
    list.first().capture().setProject(project->text().trimmed());
    list.first().capture().setTape(tape->text().trimmed());
    Merger merger;
    {
        // Copied under the lock and released at once, so the merge itself runs without holding the
        // mutex.
        std::lock_guard<std::mutex> lock(mergerMutex);
        merger = mergerOverride;
    }
    busy = true;
    createButton->setEnabled(false);
    // A sort during the merge would start a count whose reply clears busy and enables the create
    // button, allowing a second merge.
    sortButton->setEnabled(false);
    setMessage(text("Creating capture..."), false);
    Thread::runInBackground(
        this, [list, merger] { return merger ? merger(list) : SQL::Capture::mergeClipsIntoCapture(list); },
        [this](const Qorm::CaptureData &capture) {
            busy = false;
            sortButton->setEnabled(true);
            if (capture.isValid()) {
                emit dialog->workFinished();
                // The base class is named explicitly: the dialog's own accept would call
                // createCapture again instead of closing.
                dialog->QDialog::accept();
                return;
            }
            // The dialog stays open with its entries and texts, so the user can try again.
            setMessage(text("Failed to create new capture"), true);
            createButton->setEnabled(true);
            emit dialog->workFinished();
        });
}

MergeClipsDialog::MergeClipsDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new MergeClipsDialogPrivate(this))
{
}

MergeClipsDialog::~MergeClipsDialog()
{
    // Deleted before the base destructor removes the child widgets, so the widget pointers it
    // holds are still valid while it is destroyed.
    delete d;
}

// Replaces the clips and resets the edits, but leaves the table and message alone until init or a
// sort. Entries without a valid clip, entries with a valid sequence and repeated clip IDs are
// dropped: IDs 7, 7, 9 leave 7 and 9.
void MergeClipsDialog::setEntries(const QList<AssetEntry> &entries)
{
    d->entries.clear();
    d->startTimecode = Media::Timecode();
    QSet<int> seen;
    for (const AssetEntry &entry : entries) {
        if (!entry.hasValidClip() || entry.hasValidSequence() || seen.contains(entry.clip->clipID()))
            continue;
        seen.insert(entry.clip->clipID());
        // The picture is shown when the browser already has it; none is fetched here.
        d->entries.append(AssetEntry(entry));
    }
    QString source;
    QString project;
    QString tape;
    if (!d->entries.isEmpty()) {
        // First in the caller's order, as nothing is sorted yet. Its start becomes the origin, so
        // a clip that begins earlier wraps to the end: from 10:00:00:00, a clip at 09:00:00:00
        // lies 23 hours ahead. Typing 09:00:00:00 and sorting brings it to the front.
        const Qorm::ClipPtr first = d->entries.first().clip;
        d->startTimecode = first->timecodeStart();
        const Qorm::CaptureData capture = first->capture();
        source = capture.source();
        project = capture.project();
        tape = capture.tape();
    }
    d->startTimeEdit->setTimecode(d->startTimecode);
    d->source->setText(source);
    d->project->setText(project);
    d->tape->setText(tape);
}

// Call after setEntries; with no entries it reports that there is nothing to create from and
// disables the button.
void MergeClipsDialog::init()
{
    d->rebuild();
}

void MergeClipsDialog::accept()
{
    d->createCapture();
}

// In the caller's order until the first rebuild, then in sorted order.
QList<AssetEntry> MergeClipsDialog::entries() const
{
    return d->entries;
}

// The start last applied; a value typed into the edit counts only once Sort is pressed.
Media::Timecode MergeClipsDialog::startTimecode() const
{
    return d->startTimecode;
}

// Null until the first rebuild. The dialog keeps ownership, and later rebuilds refill the same
// model.
QStandardItemModel *MergeClipsDialog::model() const
{
    return d->model;
}

QString MergeClipsDialog::message() const
{
    return d->messageLabel->text();
}

QPushButton *MergeClipsDialog::createButton() const
{
    return d->createButton;
}

bool MergeClipsDialog::isBusy() const
{
    return d->busy;
}

// Affects merges started afterwards in any dialog; one already running keeps the copy it took. An
// empty function restores the database merge.
void MergeClipsDialog::setMergerForTesting(Merger merger)
{
    std::lock_guard<std::mutex> lock(mergerMutex);
    mergerOverride = std::move(merger);
}
