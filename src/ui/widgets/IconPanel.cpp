/*
 * Shows named pictures as tiles in a list view and lets the user toggle them or, while editable,
 * change them. The names and pictures lists hold the values; the item model is only their display,
 * thrown away and rebuilt from them. Edits in the view come back through the model's signals, are
 * written into the lists and announced, and a zero timer then rebuilds the model. Picture files
 * take a longer way: they are queued, read one batch at a time in the background, and merged into
 * the lists when the batch returns, unless the caller has set new values meanwhile.
 */
#include "ui/widgets/IconPanel.h"

#include "LibraryLogging.h"

#include "ui/modal/ModalCalls.h"
#include "ui/widgets/DroppedFiles.h"
#include "ui/widgets/IconPanelItemDelegate.h"
#include "ui/widgets/IconPanelView.h"
#include "ui/widgets/ImageButton.h"
#include "util/core/RichText.h"
#include "util/thread/BackgroundCall.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {

// One picture dialog at a time, whichever panel asked.
bool gettingPixmap = false;

// Both the padding in onTimeout and the size in updateViewSize use this, so the filler cells
// complete exactly the lines the view is sized for.
const int gMaximumColumns = 16;

// One hook for every panel. It is made on first use and stays empty until a test sets it.
std::function<void()> &readHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

// Holds the panel's state and handles the signals of its view and model. It is a child of the
// panel, which therefore never deletes it by hand.
class IconPanel::IconPanelPrivate : public QObject
{
    Q_OBJECT
public:
    explicit IconPanelPrivate(IconPanel *owner);

    void buildForm();
    void updateViewSize();
    void scheduleRebuild() { rebuildTimer.start(); }
    // Whether the row holds a value (not a filler or the empty cell).
    bool isValue(int row) const { return row >= 0 && row < names.size(); }

    // A picture file the user gave: for the value named (a new picture), or a new value of the
    // name when there is none of it yet (a drop) or in any case (the empty cell's dialog).
    struct Wanted
    {
        QString path;
        QString name;
        bool replaces = false;
        bool addsAlways = false;
    };
    // Reads the files on a background thread and takes them when they come, one read at a time
    // in the order the user gave them; the panel says so meanwhile, and names what could not be
    // read. New values from the caller supersede the reads under way.
    void read(const QList<Wanted> &wanted);
    // Takes the next batch off the queue, or ends the reading when there is none. It is called
    // again as each batch returns, which keeps the batches in order and one at a time.
    void startRead();
    // A file's picture, or why an SVG gave none.
    struct Read
    {
        // Null when the file could not be shown; the other two members then tell why.
        QImage image;
        UtilImage::NotDrawn notDrawn = UtilImage::NotDrawn::No;
        QString refused;
    };
    void took(const QList<Wanted> &wanted, const QList<Read> &images);
    void setNotice(const QString &text);
    void placeNotice();
    bool eventFilter(QObject *watched, QEvent *event) override;

    IconPanel *panel;
    QLabel *spacer = nullptr;
    IconPanelView *view = nullptr;
    ImageButton *lockButton = nullptr;
    QStandardItemModel *model;
    bool editable = false;
    // Runs parallel to pictures: entry i of both describes row i of the model. Whoever adds or
    // removes a name has to do the same to pictures, or later rows show the wrong picture and
    // pictures.at(row) runs past its end.
    QStringList names;
    QString title;
    QList<QPixmap> pictures;
    // Turns null by itself when setEditable deletes the shortcut, so a later setEditable(true)
    // makes a new one.
    QPointer<QShortcut> deleteShortcut;
    QSize iconSize {65, 65};
    QTimer rebuildTimer;
    ModalCalls *calls = nullptr;
    QLabel *notice = nullptr;
    QList<QList<Wanted>> queued;
    bool reading = false;
    // Counts the callers' new values: a read started before is let go.
    quint64 generation = 0;

public slots:
    void onFilesDropped(const QFileInfoList &files);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void onStandardItemChanged(QStandardItem *item);
    void onTimeout();
    void describeItems();
    void onImageEditTriggered(const QModelIndex &index);
    void onDeleteEntry();
};

IconPanel::IconPanelPrivate::IconPanelPrivate(IconPanel *owner)
    : QObject(owner)
    , panel(owner)
    , model(new QStandardItemModel(this))
{
    // After every change the user made: never while the model is still emitting.
    rebuildTimer.setSingleShot(true);
    // Fires on a later turn of the event loop, and starting it again while it is pending only
    // restarts it: several changes in a row cost one rebuild.
    rebuildTimer.setInterval(0);
    connect(&rebuildTimer, &QTimer::timeout, this, &IconPanelPrivate::onTimeout);
    // The notice lies outside the layout, so the panel's resize and show events have to be watched
    // to place it.
    owner->installEventFilter(this);
}

void IconPanel::IconPanelPrivate::buildForm()
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("IconPanel"));
    panel->resize(255, 176);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setVerticalStretch(1);
    policy.setHeightForWidth(panel->sizePolicy().hasHeightForWidth());
    panel->setSizePolicy(policy);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFrameShadow(QFrame::Plain);

    auto *layout = new QHBoxLayout(panel);
    layout->setSpacing(0);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);

    spacer = new QLabel(panel);
    spacer->setObjectName(QStringLiteral("spacer"));
    spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spacer->setMinimumSize(QSize(24, 0));
    spacer->setMaximumSize(QSize(24, 16777215));
    layout->addWidget(spacer);
    // This item and its twin after the view share the spare width, which centres the view when
    // updateViewSize has fixed its size.
    layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    view = new IconPanelView(panel);
    view->setObjectName(QStringLiteral("listView"));
    view->setMouseTracking(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setFrameShadow(QFrame::Plain);
    view->setLineWidth(0);
    view->setResizeMode(QListView::Adjust);
    view->setAccessibleName(IconPanel::tr("Values"));
    layout->addWidget(view, 1);
    layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    lockButton = panel->createLockButton(panel);
    layout->addWidget(lockButton);

    // Over the foot of the panel, outside its layout: shown only while it has something to say.
    notice = new QLabel(panel);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    notice->setAutoFillBackground(true);
    notice->setAccessibleName(IconPanel::tr("Pictures"));
    notice->hide();
}

void IconPanel::IconPanelPrivate::setNotice(const QString &text)
{
    notice->setText(text);
    notice->setVisible(!text.isEmpty());
    placeNotice();
}

// Puts the notice along the bottom edge, as high as its wrapped text needs but no higher than the
// panel. In a panel 255 by 176 a text needing 34 pixels lands at y 142.
void IconPanel::IconPanelPrivate::placeNotice()
{
    // Laid out once the panel shows (and as it resizes).
    if (notice->isHidden() || !panel->isVisible())
        return;
    const int height = std::min(panel->height(), notice->heightForWidth(panel->width()));
    notice->setGeometry(0, panel->height() - height, panel->width(), height);
    // The view is a sibling in the same area; raising the notice keeps it on top.
    notice->raise();
}

// Only looks on: the event goes on to the panel in any case.
bool IconPanel::IconPanelPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panel && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeNotice();
    return QObject::eventFilter(watched, event);
}

void IconPanel::IconPanelPrivate::read(const QList<Wanted> &wanted)
{
    if (wanted.isEmpty())
        return;
    queued << wanted;
    if (!reading)
        startRead();
}

void IconPanel::IconPanelPrivate::startRead()
{
    if (queued.isEmpty()) {
        reading = false;
        return;
    }
    reading = true;
    const QList<Wanted> wanted = queued.takeFirst();
    setNotice(IconPanel::tr("Reading the picture…"));
    QStringList paths;
    for (const Wanted &each : wanted)
        paths << each.path;
    // Remembered to recognise a stale result. A read started at generation 3 is dropped if
    // setValues has made it 4 by the time the pictures arrive.
    const quint64 started = generation;
    const std::function<void()> hook = readHook();
    // The work function gets the paths and the hook by value and touches no member, as the panel
    // and its lists may change while it runs. It appends one entry for each path, failed or not,
    // so entry i of the result belongs to entry i of wanted.
    Thread::runInBackground(
        this,
        [paths, hook] {
            if (hook)
                hook();
            QList<Read> images;
            for (const QString &path : paths) {
                Read read;
                read.image = DroppedFiles::loadImage(path, &read.notDrawn, &read.refused);
                images << read;
            }
            return images;
        },
        [this, wanted, started](const QList<Read> &images) {
            if (started == generation)
                took(wanted, images);
            else
                setNotice(QString());
            // Goes on to the next batch, also after a stale one: files given after setValues wait
            // in the queue behind it. Only when the queue is empty does this clear the reading
            // flag, so readFinished comes once for a run of batches.
            startRead();
            if (!reading)
                emit panel->readFinished();
        });
}

// Merges one batch into the lists and announces each change. The model is not touched here; one
// scheduled rebuild shows the whole batch.
void IconPanel::IconPanelPrivate::took(const QList<Wanted> &wanted, const QList<Read> &images)
{
    QStringList refused;
    UtilImage::NotDrawn notDrawn = UtilImage::NotDrawn::No;
    QString why;
    bool changed = false;
    for (int i = 0; i < wanted.size() && i < images.size(); ++i) {
        const Wanted &each = wanted.at(i);
        if (images.at(i).image.isNull()) {
            refused << QFileInfo(each.path).fileName();
            // Overwritten by each refusal, which is enough: the reason is only shown when a single
            // file was refused.
            notDrawn = images.at(i).notDrawn;
            why = images.at(i).refused;
            continue;
        }
        const QPixmap picture = QPixmap::fromImage(images.at(i).image);
        // Looked up by name now, not by a row remembered from before the read, because the user
        // may have deleted rows meanwhile. A value that is gone gives -1, and its new picture is
        // then dropped instead of being added as a new value.
        const int row = each.replaces ? names.indexOf(each.name) : -1;
        if (row >= 0) {
            pictures[row] = picture;
            emit panel->itemChanged(row, picture);
            changed = true;
        } else if (!each.replaces && !each.name.isEmpty() && (each.addsAlways || !names.contains(each.name))) {
            qCDebug(lcLibrary) << "added item";
            // Counts at once for the rest of the batch: of a.png and a.jpg dropped together, the
            // first adds the value a and the second finds the name taken.
            names << each.name;
            pictures << picture;
            emit panel->itemAdded(each.name, picture);
            changed = true;
        }
    }
    if (changed)
        scheduleRebuild();
    if (refused.size() == 1)
        setNotice(DroppedFiles::notShown(refused.first(), notDrawn, why));
    else if (!refused.isEmpty())
        setNotice(IconPanel::tr("%n of the files hold no picture that can be shown.", nullptr, refused.size()));
    else
        setNotice(QString());
}

// While not editable, fixes the view to the size of its cells; while editable, lets the layout
// size it. It counts the model's rows, fillers included, so it has to run after onTimeout.
void IconPanel::IconPanelPrivate::updateViewSize()
{
    const int w = iconSize.width();
    const int h = iconSize.height();
    // The size is that of a whole cell, so the label's height comes off to leave the picture's.
    view->setIconSize(QSize(w, h - IconPanelItemDelegate::LabelHeight));
    if (editable) {
        view->setMinimumSize(0, 0);
        view->setMaximumSize(16777215, 16777215);
        return;
    }
    const int rows = model->rowCount();
    int cells = gMaximumColumns;
    int lines = 1;
    if (rows >= 1 && rows < gMaximumColumns)
        cells = rows;
    else if (rows > 0)
        lines = (rows + gMaximumColumns - 1) / gMaximumColumns;
    // With cells of 65 by 65, five values give 5 * 69 + 11 = 356 by 73. Twenty values are padded
    // to 32 rows, hence two lines: 16 * 69 + 11 = 1115 by 142. A model without rows gets one full
    // line.
    view->setFixedSize(cells * (w + 4) + 11, lines * (h + 4) + 4);
}

// Rebuilds the model from the lists. Everything the view had on its items goes with the old ones:
// checked tiles come back unchecked, so a caller's setSelected has to follow setValues and
// setEditable.
void IconPanel::IconPanelPrivate::onTimeout()
{
    // Off while the items are replaced, and on again only while editable: onStandardItemChanged
    // takes whatever it hears for an edit by the user.
    disconnect(model, &QStandardItemModel::itemChanged, this, &IconPanelPrivate::onStandardItemChanged);
    model->clear();
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QStandardItem(names.at(i));
        item->setData(pictures.value(i), Qt::DecorationRole);
        if (editable) {
            // Without the checkable flag the delegate toggles nothing and itemCount counts
            // nothing, so a click on an editable panel is free for editing.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        } else {
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(Qt::Unchecked);
        }
        model->appendRow(item);
    }
    int target = 0;
    if (editable) {
        // One empty cell for adding.
        target = names.size() + 1;
        connect(model, &QStandardItemModel::itemChanged, this, &IconPanelPrivate::onStandardItemChanged);
    } else if (names.isEmpty()) {
        target = gMaximumColumns;
    } else if (names.size() < gMaximumColumns) {
        target = names.size();
    } else {
        // Rounded up to whole lines: 16 values stay 16, 17 become 32. Fewer than 16 are not
        // padded, and none at all shows one line of empty cells.
        target = (names.size() + gMaximumColumns - 1) / gMaximumColumns * gMaximumColumns;
    }
    while (model->rowCount() < target) {
        auto *filler = new QStandardItem;
        // The editable panel's one filler accepts an editor, which is how a value is added; the
        // others can be neither selected nor toggled.
        filler->setFlags(editable ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags);
        model->appendRow(filler);
    }
    describeItems();
    view->setModel(model);
}

// The model's signals are blocked meanwhile: setting a tooltip would otherwise reach
// onStandardItemChanged and onDataChanged like an edit.
void IconPanel::IconPanelPrivate::describeItems()
{
    // Each tile says what it is, to the pointer and to a screen reader: the field's value, or a
    // place the field has no value for.
    const QSignalBlocker quiet(model);
    for (int row = 0; row < model->rowCount(); ++row) {
        QString said;
        if (isValue(row))
            said = title.isEmpty() ? names.at(row) : IconPanel::tr("%1: %2").arg(title, names.at(row));
        else
            said = title.isEmpty() ? IconPanel::tr("No field of the template here")
                                   : IconPanel::tr("%1: no value here").arg(title);
        QStandardItem *item = model->item(row);
        // Template values are other users' words: the tooltip shows them as written.
        item->setData(RichText::fromPlain(said), Qt::ToolTipRole);
        item->setData(said, Qt::AccessibleTextRole);
    }
}

void IconPanel::IconPanelPrivate::onDataChanged(const QModelIndex &, const QModelIndex &, const QVector<int> &roles)
{
    // A toggle; a renamed value or a new picture is announced by its own signals.
    if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
        emit panel->selectionChanged();
}

// Compares the item with the lists to find out what the user changed, as the signal does not say.
// A change that leaves text and picture as they were, such as a check mark, is not announced.
void IconPanel::IconPanelPrivate::onStandardItemChanged(QStandardItem *item)
{
    const int row = item->row();
    const QString text = item->text();
    const QPixmap picture = qvariant_cast<QPixmap>(item->data(Qt::DecorationRole));
    qCDebug(lcLibrary) << "onStandardItemChanged" << text << row;
    if (isValue(row)) {
        if (text != names.at(row)) {
            names[row] = text;
            emit panel->itemChanged(row, text);
        }
        // The cache key tells whether it is the same picture without comparing pixels; two null
        // pictures both have the key 0.
        if (picture.cacheKey() != pictures.at(row).cacheKey()) {
            pictures[row] = picture;
            emit panel->itemChanged(row, picture);
        }
    } else if (row == names.size() && !text.isEmpty()) {
        qCDebug(lcLibrary) << "added item";
        // From here on the row counts as a value, so another change to this item before the
        // rebuild is a rename and not a second addition. The rebuild gives the new empty cell; it
        // has to wait, as it deletes the item whose signal is being handled.
        names << text;
        pictures << picture;
        emit panel->itemAdded(names.last(), pictures.last());
        scheduleRebuild();
    }
}

void IconPanel::IconPanelPrivate::onImageEditTriggered(const QModelIndex &index)
{
    qCDebug(lcLibrary) << "onImageEditTriggered:" << index;
    if (gettingPixmap)
        return;
    // Set for as long as the dialog is open, since its event loop lets further double clicks
    // through, on this panel or another.
    gettingPixmap = true;
    const QString path = ModalCalls::orReal(calls)->openFileName(nullptr, IconPanel::tr("Open File"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    if (!path.isEmpty()) {
        // A value's new picture, or a new value of the file's base name through the empty cell.
        const int row = index.row();
        Wanted wanted;
        wanted.path = path;
        if (isValue(row)) {
            // The name goes along, not the row: the picture arrives only after the read, when rows
            // may have moved.
            wanted.name = names.at(row);
            wanted.replaces = true;
        } else {
            // Cuts at the first dot, so a.b.png becomes a, whereas onFilesDropped cuts at the last
            // one and gets a.b.
            wanted.name = QFileInfo(path).baseName();
            wanted.addsAlways = true;
        }
        read({wanted});
    }
    gettingPixmap = false;
}

void IconPanel::IconPanelPrivate::onDeleteEntry()
{
    if (!editable)
        return;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !isValue(current.row()))
        return;
    const int row = current.row();
    qCDebug(lcLibrary) << "removed item";
    // Both lists lose the entry before the signal goes out, so whoever receives it finds them in
    // step; the model follows with the rebuild.
    names.removeAt(row);
    pictures.removeAt(row);
    emit panel->itemRemoved(row);
    scheduleRebuild();
}

void IconPanel::IconPanelPrivate::onFilesDropped(const QFileInfoList &files)
{
    qCDebug(lcLibrary) << "onFilesDropped:" << files.size();
    // Not looked at here: the files may lie on a share that is slow to answer.
    QList<Wanted> wanted;
    for (const QFileInfo &file : files) {
        Wanted each;
        each.path = file.filePath();
        each.name = file.completeBaseName();
        // Both flags stay false: a file whose name is already a value is read, but adds nothing.
        wanted << each;
    }
    read(wanted);
}

// The panel

IconPanel::IconPanel(QWidget *parent, Qt::WindowFlags flags)
    : FieldsPanel(parent, flags)
    , d(new IconPanelPrivate(this))
{
    d->buildForm();
    d->view->setIconSize(QSize(65, 45));
    d->view->setSpacing(4);
    // The model is still empty, so this gives the view the size of one full line until values
    // come.
    d->updateViewSize();
    connect(d->model, &QAbstractItemModel::dataChanged, d, &IconPanelPrivate::onDataChanged);
    connect(d->view, &IconPanelView::imageEditTriggered, d, &IconPanelPrivate::onImageEditTriggered);
}

IconPanel::~IconPanel()
{
    // An open editor commits as its focus leaves while the widgets go: the panel is gone by then.
    disconnect(d->model, nullptr, d, nullptr);
}

void IconPanel::setTitle(const QString &title)
{
    d->title = title;
    // The title appears only in the tiles' tooltips and accessible texts, which have to be written
    // anew.
    d->describeItems();
}

void IconPanel::setValues(const QStringList &values, const QList<QPixmap> &pictures)
{
    const QSignalBlocker blocker(this);
    // The caller's values: pictures still read for the last ones are not taken into these.
    ++d->generation;
    d->queued.clear();
    // A read still under way keeps its notice until its result comes in and is dropped.
    if (!d->reading)
        d->setNotice(QString());
    d->names = values;
    // Brings pictures to the length of names: three names with five pictures keep the first three,
    // and with one picture get two null ones, which the delegate draws as its default.
    d->pictures = pictures.mid(0, values.size());
    while (d->pictures.size() < d->names.size())
        d->pictures << QPixmap();
    // Called directly, not through the timer, because updateViewSize below and a setSelected right
    // after this call need the new rows.
    d->onTimeout();
    d->updateViewSize();
}

void IconPanel::setEditable(bool editable)
{
    FieldsPanel::setEditable(editable);
    d->editable = editable;
    d->view->setEditable(editable);
    if (editable && !d->deleteShortcut) {
        d->deleteShortcut = new QShortcut(QKeySequence::Delete, d->view);
        d->deleteShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(d->deleteShortcut, &QShortcut::activated, d, &IconPanelPrivate::onDeleteEntry);
    } else if (!editable && d->deleteShortcut) {
        delete d->deleteShortcut;
    }
    d->onTimeout();
    d->updateViewSize();
}

void IconPanel::setSelected(const QStringList &values)
{
    const QSignalBlocker blocker(this);
    // Stops at the values, as giving a filler a check state would make selected() take it for a
    // value. The second bound matters between a change by the user and the rebuild, when the model
    // can have fewer rows than names.
    for (int row = 0; row < d->names.size() && row < d->model->rowCount(); ++row) {
        QStandardItem *item = d->model->item(row);
        item->setCheckState(values.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList IconPanel::selected() const
{
    QStringList checked;
    for (int row = 0; row < d->model->rowCount(); ++row) {
        const QStandardItem *item = d->model->item(row);
        // Fillers and the rows built while editable have no check state, which an unchecked tile
        // does have.
        if (item && item->data(Qt::CheckStateRole).isValid() && item->checkState() == Qt::Checked)
            checked << item->text();
    }
    return checked;
}

// Does nothing: the number of columns follows from gMaximumColumns.
void IconPanel::setColumnCount(int) { }

int IconPanel::itemCount() const
{
    int count = 0;
    for (int row = 0; row < d->model->rowCount(); ++row) {
        if (d->model->item(row)->flags() & Qt::ItemIsUserCheckable)
            ++count;
    }
    return count;
}

void IconPanel::setIconSize(QSize size)
{
    if (size == d->iconSize)
        return;
    d->iconSize = size;
    d->updateViewSize();
}

void IconPanel::setLocked(bool locked)
{
    d->lockButton->setChecked(locked);
}

bool IconPanel::locked() const
{
    return d->lockButton->isChecked();
}

void IconPanel::showLockIcon(bool show)
{
    d->lockButton->setVisible(show);
    d->spacer->setVisible(show);
}

void IconPanel::filesDropped(const QList<QFileInfo> &files)
{
    d->onFilesDropped(files);
}

void IconPanel::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

IconPanelView *IconPanel::view() const
{
    return d->view;
}

bool IconPanel::isReading() const
{
    return d->reading;
}

QString IconPanel::notice() const
{
    // Asks whether the label itself was hidden, not whether it is visible, so the text is also
    // found while the panel is not shown.
    return d->notice->isHidden() ? QString() : d->notice->text();
}

// Takes effect with the next read to start; one under way has its own copy.
void IconPanel::setReadHookForTesting(std::function<void()> hook)
{
    readHook() = std::move(hook);
}

#include "IconPanel.moc"
