/*
 * Shows the archive server's restore jobs as a column of items, one of them current, with buttons
 * to add and remove jobs. Loading asks the server for its job list and then whether the
 * integration is enabled, and builds an item for each job not yet shown; a reconnection throws the
 * items away and loads again. New jobs, from the add button or from a list of clips, get an item
 * once the server has given an id. Server answers come through callbacks, so these check that the
 * page's private object, and where needed the item or the loading, is still the one they were
 * asked for.
 */
#include "ui/restore/KebPage.h"

#include "LibraryLogging.h"
#include "ui/restore/KebItem.h"

#include "database/core/DatabaseUtil.h"
#include "ui/modal/ModalCalls.h"
#include "ui/sessions/KebServer.h"
#include "ui/style/SplashScreen.h"
#include "ui/widgets/ImageButton.h"
#include "util/core/ResourceData.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResource>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace Keb {

namespace {

// Shared by all pages in the process, so numbered job names carry on from one page to the next.
int s_name_suffix = 0;

// These are read when a job is made or filled, not kept, so a changed setting applies from the
// next job on. Linking to the master defaults to true, the other switches to false and the
// preferred space to an empty string.
const Settings::Key linkToMasterKey("keb/link-to-master");
const Settings::Key preferredSpaceKey("keb/preferred-media-space");
const Settings::Key preferMasterKey("keb/prefer-restore-master");
const Settings::Key pruneOnlineKey("keb/prune-online-clips-from-restore");
const Settings::Key wholeClipKey("keb/prefer-restore-whole-clip");

bool setting(const Settings::Key &key, bool defaultValue)
{
    return Settings::instance()->value(key, defaultValue).toBool();
}

// The three pictures share one base path: for ":/buttons/large/add" the pressed one is
// ":/buttons/large/add_on" and the hovered one ":/buttons/large/add_hover".
ImageButton *pageButton(QWidget *parent, const char *name, const QString &base)
{
    auto *button = new ImageButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(false);
    button->setProperty("image", QPixmap(base));
    button->setProperty("pressedImage", QPixmap(base + QStringLiteral("_on")));
    button->setProperty("hoverImage", QPixmap(base + QStringLiteral("_hover")));
    return button;
}

} // namespace

// A QObject child of the page, so it is deleted with it. It is also the context of the page's
// connections and timer, which end when it goes, and the object the server callbacks guard with a
// QPointer.
class KebPage::KebPagePrivate : public QObject
{
public:
    explicit KebPagePrivate(KebPage *page)
        : QObject(page)
        , page(page)
    {
    }

    void build();
    void clear();
    void init();
    void onKebServerConnectionChanged(bool connected);
    void onAddKebClicked();
    void onRemoveKebClicked();
    void onHeaderClicked(KebItem *sender);
    void createRestoreJob(const QString &name, const KebRestoreEntryList &entries);
    void createJob(const QString &name, const std::function<void(const KebJobPtr &)> &made);
    KebItem *addItem(const KebJobPtr &job);
    void setCurrentItem(KebItem *item);
    KebItem *currentItem() const;
    void removeItem(KebItem *item);
    Qorm::ClipPtr masterOf(const Qorm::ClipPtr &clip) const;

    KebPage *page;
    // In display order: addItem appends to this list and to the layout together, so a position
    // here is also the position on screen.
    QList<KebItem *> items;
    // Items whose job the server has been asked to remove and has not answered for yet. The
    // pointers are compared, not followed, and must leave the set when their item is deleted, or a
    // new item at the same address would count as being removed.
    QSet<KebItem *> removing;
    // Not owned. Null until setModalCalls is called, hence the orReal call before a message box is
    // shown.
    ModalCalls *modal = nullptr;
    // Tells the answers of one loading from those of an earlier one.
    quint64 loadEpoch = 0;

    QVBoxLayout *itemsLayout = nullptr;
    ImageButton *addButton = nullptr;
    ImageButton *removeButton = nullptr;
};

void KebPage::KebPagePrivate::build()
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("KebPage"));
    page->resize(462, 386);
    page->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // A fixed width in a layout is the size hint's: the items' name fields need the page's width.
    page->setMinimumWidth(462);
    auto *outer = new QVBoxLayout(page);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *header = new QFrame(page);
    header->setObjectName(QStringLiteral("frame_header_pagexx"));
    header->setFrameShape(QFrame::StyledPanel);
    header->setFrameShadow(QFrame::Raised);
    header->setProperty("qorm-frame", QStringLiteral("sunken-top"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    headerLayout->setSpacing(0);
    // The title's left margin follows the widget style; the other margins are fixed.
    const int left = page->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    headerLayout->setContentsMargins(left, 3, 2, 3);
    auto *title = new QLabel(QCoreApplication::translate("Keb::KebPage", "Restore Jobs:"), header);
    title->setObjectName(QStringLiteral("keb_restore_jobs"));
    title->setFont(QFont(QStringLiteral("Arial"), 13, 50));
    title->setTextInteractionFlags(Qt::NoTextInteraction);
    headerLayout->addWidget(title);
    addButton = pageButton(header, "add_keb_button", QStringLiteral(":/buttons/large/add"));
    addButton->setMaximumWidth(16);
    addButton->setAccessibleName(QCoreApplication::translate("Keb::KebPage", "Add restore job"));
    headerLayout->addWidget(addButton);
    headerLayout->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    removeButton = pageButton(header, "remove_keb_button", QStringLiteral(":/buttons/large/remove"));
    removeButton->setMinimumWidth(16);
    removeButton->setMaximumWidth(16);
    removeButton->setAccessibleName(QCoreApplication::translate("Keb::KebPage", "Remove restore job"));
    headerLayout->addWidget(removeButton);
    outer->addWidget(header);

    auto *jobsLayout = new QVBoxLayout;
    jobsLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    jobsLayout->setSpacing(0);
    auto *jobs = new QFrame(page);
    jobs->setObjectName(QStringLiteral("keb_jobs"));
    jobs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *jobsInner = new QVBoxLayout(jobs);
    jobsInner->setObjectName(QStringLiteral("verticalLayout"));
    jobsInner->setSpacing(0);
    jobsInner->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(jobs);
    scroll->setObjectName(QStringLiteral("keb_scroll_area"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFrameShadow(QFrame::Plain);
    // Lets the scroll area stretch the contents to its own width and height, so the items fill the
    // page and the spacer below them has room to take.
    scroll->setWidgetResizable(true);
    auto *contents = new QFrame;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setFrameShape(QFrame::StyledPanel);
    contents->setFrameShadow(QFrame::Sunken);
    contents->setProperty("qorm-frame", QStringLiteral("sunken-bottom"));
    contents->setGeometry(0, 0, 460, 350);
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    auto *itemsOuter = new QVBoxLayout;
    itemsOuter->setObjectName(QStringLiteral("verticalLayout_items_outer"));
    itemsOuter->setSpacing(0);
    // The items have a layout of their own inside the outer one, so an item appended later still
    // lands above the spacer that pushes them all to the top.
    itemsLayout = new QVBoxLayout;
    itemsLayout->setObjectName(QStringLiteral("verticalLayout_items"));
    itemsLayout->setSpacing(0);
    itemsOuter->addLayout(itemsLayout);
    itemsOuter->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    contentsLayout->addLayout(itemsOuter);
    scroll->setWidget(contents);
    jobsInner->addWidget(scroll);
    jobsLayout->addWidget(jobs);
    outer->addLayout(jobsLayout);
}

// Deleting a widget also takes it out of its layout, so just the list and the set need emptying.
// No currentJobChanged is emitted here; the loading that follows emits it when it picks a current
// item.
void KebPage::KebPagePrivate::clear()
{
    for (KebItem *item : qAsConst(items))
        delete item;
    items.clear();
    removing.clear();
}

void KebPage::KebPagePrivate::init()
{
    // Each loading takes a new number and its callbacks keep a copy. If the connection comes back
    // while loading 1 is waiting, loading 2 raises the number and the late answers of 1 are
    // dropped instead of adding their jobs to the new list.
    const quint64 epoch = ++loadEpoch;
    QPointer<KebPagePrivate> self(this);
    Server::instance()->getRestoreJobs([self, epoch](const QList<RestoreJob> &jobs) {
        if (!self || self->loadEpoch != epoch)
            return;
        // The second question is asked after the list has arrived, so the object and the number
        // are checked again: either may have changed in between. When the server says disabled, no
        // item is added and jobsLoaded is not emitted.
        Server::instance()->enabled([self, epoch, jobs](const bool &enabled) {
            if (!self || self->loadEpoch != epoch)
                return;
            if (!enabled) {
                qCDebug(lcLibrary) << "Keb integration is disabled on the server";
                return;
            }
            for (const RestoreJob &config : jobs) {
                // A job the user made while the list was read is listed by it too: it has its item.
                const bool shown = std::any_of(self->items.cbegin(), self->items.cend(),
                    [&config](KebItem *item) { return config.id > 0 && item->job()->jobID() == config.id; });
                if (shown)
                    continue;
                KebJobPtr job(new KebJob);
                job->setJobConfig(config);
                self->addItem(job);
            }
            // A hidden page gets its items but no current one from loading. jobsLoaded follows in
            // both cases, after the items are in place.
            if (!self->items.isEmpty() && self->page->isVisible())
                self->setCurrentItem(self->items.first());
            emit self->page->jobsLoaded();
        });
    });
}

void KebPage::KebPagePrivate::onKebServerConnectionChanged(bool connected)
{
    // On a lost connection the items stay as they are; they are replaced when it returns.
    if (!connected)
        return;
    clear();
    init();
}

KebItem *KebPage::KebPagePrivate::addItem(const KebJobPtr &job)
{
    // A null job gets no item, so code going through the list can rely on each item having been
    // given a job.
    if (!job)
        return nullptr;
    auto *item = new KebItem(page);
    // The modal calls are handed over before the job is set, so the item has them from the start.
    item->setModalCalls(modal);
    connect(item, &KebItem::headerClicked, this, [this, item] { onHeaderClicked(item); });
    itemsLayout->addWidget(item);
    item->setJob(job);
    items << item;
    return item;
}

// The new item is made current before the others are released, so for a moment two can be current,
// and currentItem would return the upper one. Null releases every item and announces a null job.
void KebPage::KebPagePrivate::setCurrentItem(KebItem *item)
{
    for (KebItem *each : qAsConst(items)) {
        if (each == item)
            each->setCurrent(true);
    }
    for (KebItem *each : qAsConst(items)) {
        if (each != item)
            each->setCurrent(false);
    }
    emit page->currentJobChanged(item ? item->job() : KebJobPtr());
}

KebItem *KebPage::KebPagePrivate::currentItem() const
{
    for (KebItem *item : items) {
        if (item->isCurrent())
            return item;
    }
    return nullptr;
}

void KebPage::KebPagePrivate::onHeaderClicked(KebItem *sender)
{
    // A disabled layout does not react to its items changing size, so one item opening and another
    // closing are laid out together once it is enabled again, not step by step.
    itemsLayout->setEnabled(false);
    if (items.contains(sender))
        setCurrentItem(sender);
    itemsLayout->setEnabled(true);
}

// The job is set up locally first and gets its item when the server answers with an id. An id of
// -1 means none was made: no item appears and made is not called. Otherwise made runs last, when
// the job has its id and name and is current, so it can add entries at once. An empty made is
// allowed.
void KebPage::KebPagePrivate::createJob(const QString &name, const std::function<void(const KebJobPtr &)> &made)
{
    KebJobPtr job(new KebJob);
    job->setLinkToSource(setting(linkToMasterKey, true), false);
    job->setRestoreTargetSpace(Settings::instance()->value(preferredSpaceKey, QString()).toString(), false);
    QPointer<KebPagePrivate> self(this);
    Server::instance()->createRestoreJob([self, job, name, made](const int &id) {
        if (!self || id == -1)
            return;
        job->setJobID(id);
        job->setName(name, true);
        self->itemsLayout->setEnabled(false);
        KebItem *item = self->addItem(job);
        self->setCurrentItem(item);
        self->itemsLayout->setEnabled(true);
        if (made)
            made(job);
    });
}

void KebPage::KebPagePrivate::onAddKebClicked()
{
    // The number is used up even if the server then makes no job: if the request for "Restore Job
    // 2" fails, the next one asks for "Restore Job 3".
    ++s_name_suffix;
    createJob(QCoreApplication::translate("Keb::KebPage", "Restore Job %1").arg(s_name_suffix), {});
}

void KebPage::KebPagePrivate::removeItem(KebItem *item)
{
    const int position = items.indexOf(item);
    if (position < 0)
        return;
    items.removeAt(position);
    removing.remove(item);
    // Read before the delete, as the item cannot be asked afterwards.
    const bool wasCurrent = item->isCurrent();
    itemsLayout->setEnabled(false);
    delete item;
    // The item that moves up into the gap becomes current, or the last one if there is none. With
    // A, B and C, removing B at position 1 selects C, while removing C at position 2 leaves two
    // items and selects B. Removing an item that is not current keeps the current one.
    if (wasCurrent || !currentItem()) {
        if (items.isEmpty())
            setCurrentItem(nullptr);
        else
            setCurrentItem(position < items.size() ? items.at(position) : items.last());
    }
    itemsLayout->setEnabled(true);
}

void KebPage::KebPagePrivate::onRemoveKebClicked()
{
    KebItem *item = currentItem();
    // A second click while the server is still working on this item's removal does nothing.
    if (!item || removing.contains(item))
        return;
    const KebJobPtr job = item->job();
    // The question is asked just for a job that cannot be removed quietly; any answer but Yes
    // leaves it alone.
    if (job && !job->canRemove()) {
        qCDebug(lcLibrary) << "can't remove job - maybe it is in progress";
        ModalCalls::MessageBox box;
        box.icon = QMessageBox::Question;
        box.title = QCoreApplication::translate("Keb::KebPage", "Active Restore Job");
        box.text = QCoreApplication::translate(
            "Keb::KebPage", "Restore Job '%1' is in progress.\nAre you sure you want to remove it?")
                       .arg(job->name());
        box.informativeText = QCoreApplication::translate("Keb::KebPage",
            "Removing a restore job will stop any partial file restoration that has already started.  Full file "
            "restores will not be stopped.");
        box.buttons = QMessageBox::Yes | QMessageBox::Cancel;
        if (ModalCalls::orReal(modal)->messageBox(box) != QMessageBox::Yes)
            return;
    }
    if (!job) {
        removeItem(item);
        return;
    }
    // The item goes once the server has removed the job; a refusal leaves it, and says so.
    removing.insert(item);
    QPointer<KebPagePrivate> self(this);
    QPointer<KebItem> target(item);
    // A reconnection may delete the item before the answer comes; target is then null and nothing
    // is left to do. The callback holds the job itself, so its name is there for the warning. On a
    // refusal the item leaves the set, so removal can be tried again.
    job->remove([self, target, job](bool removed) {
        if (!self || !target)
            return;
        if (removed) {
            self->removeItem(target);
            return;
        }
        self->removing.remove(target);
        ModalCalls::warning(self->modal, nullptr, QCoreApplication::translate("Keb::KebPage", "Keb Restore"),
            QCoreApplication::translate("Keb::KebPage", "The archive server did not remove the restore job '%1'.")
                .arg(job->name()));
    });
}

// Falls back to the clip itself when it has no valid parent id or the master cannot be had, so the
// result is never null for a clip that is not.
Qorm::ClipPtr KebPage::KebPagePrivate::masterOf(const Qorm::ClipPtr &clip) const
{
    const int parent = clip->parentClipID();
    if (!Database::Util::isValidDatabaseID(parent))
        return clip;
    // The register's master when it is loaded; the page does not wait for one that is not.
    const Qorm::ClipPtr master = Qorm::Clip::getClip(parent, Qorm::Asset::Asynchronous);
    if (master && master->isValid()) {
        qCDebug(lcLibrary) << "getMasterClip: returning" << master->clipName() << master->videoCodecName()
                           << "for original clip" << clip->clipName() << clip->videoCodecName();
        return master;
    }
    qCWarning(lcLibrary) << "getMasterClip: failed to retrieve master clip:" << parent;
    return clip;
}

void KebPage::KebPagePrivate::createRestoreJob(const QString &name, const KebRestoreEntryList &entries)
{
    if (entries.isEmpty())
        return;
    // The count is of the entries passed in, before any are skipped below: three entries, one of
    // them online and pruned, still give a name for 3.
    const QString jobName = !name.isEmpty()
        ? QCoreApplication::translate("Keb::KebPage", "Restore '%1'").arg(name)
        //: %n is number of clips (0 or more)
        : QCoreApplication::translate("Keb::KebPage", "Restore of %n clip(s)", nullptr, entries.size());
    QPointer<KebPagePrivate> self(this);
    createJob(jobName, [self, entries](const KebJobPtr &job) {
        if (!self)
            return;
        for (const KebRestoreEntry &entry : entries) {
            if (!entry.clip || !entry.clip->isValid())
                continue;
            // The online check and the inserted entry both use this target, so with the master
            // preferred it is the master's media that decides whether a section is skipped.
            const Qorm::ClipPtr target = setting(preferMasterKey, false) ? self->masterOf(entry.clip) : entry.clip;
            // Tests the requested section, even when the whole clip would be inserted below.
            if (setting(pruneOnlineKey, false)
                && target->isPeriodOnline(Media::TimecodePeriod(entry.start, entry.end))) {
                qCDebug(lcLibrary) << "skipping online section for restore:" << target->clipName()
                                   << entry.start.toString(Media::Timecode::FormatColon)
                                   << entry.end.toString(Media::Timecode::FormatColon);
                continue;
            }
            if (setting(wholeClipKey, false)) {
                // Two sections of one clip give a single entry here, as do two clips that lead to
                // the same master. The entry's own name is not used for a whole clip.
                if (!job->contains(target))
                    job->insertEntry(target, target->timecodeStart(), target->timecodeEnd(), -1);
                continue;
            }
            // The id returned for the new entry is what the name is then set by; an empty name
            // leaves the entry as it was inserted.
            const int id = job->insertEntry(target, entry.start, entry.end, -1);
            if (!entry.name.isEmpty())
                job->setEntryName(KebJobEntry(id), entry.name);
        }
        emit self->page->activate();
    });
}

KebPage::KebPage(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KebPagePrivate(this))
{
    d->build();
    connect(d->addButton, &QAbstractButton::clicked, d, [this] { d->onAddKebClicked(); });
    connect(d->removeButton, &QAbstractButton::clicked, d, [this] { d->onRemoveKebClicked(); });
    Server *server = Server::instance();
    // A session that is already up may send no connection change, so the first loading is started
    // from here. Should a change arrive within the 100 ms as well, both load, and the loading
    // number keeps the answers of the later one.
    if (server->ready())
        QTimer::singleShot(100, d, [this] { d->init(); });
    connect(
        server, &Server::connectionChanged, d, [this](bool connected) { d->onKebServerConnectionChanged(connected); });
    if (SplashScreen *splash = SplashScreen::instance())
        splash->setMessage(QCoreApplication::translate("Keb::KebPage", "Initializing Keb..."));
    const QResource style(QStringLiteral(":/keb/style"));
    if (style.isValid()) {
        const QByteArray data = getResourceData(style);
        // The style text ends at the first zero byte, if there is one; indexOf gives -1 otherwise
        // and all the data is used.
        const int end = data.indexOf('\0');
        setStyleSheet(QString::fromUtf8(end < 0 ? data : data.left(end)));
    }
}

KebPage::~KebPage() = default;

void KebPage::setActive(bool) { }

KebJobPtr KebPage::currentJob() const
{
    KebItem *item = d->currentItem();
    return item ? item->job() : KebJobPtr();
}

QList<KebItem *> KebPage::items() const
{
    return d->items;
}

void KebPage::setModalCalls(ModalCalls *calls)
{
    d->modal = calls;
    // Items already shown get the new calls here; later ones get them in addItem.
    for (KebItem *item : qAsConst(d->items))
        item->setModalCalls(calls);
}

int KebPage::nameSuffix()
{
    return s_name_suffix;
}

void KebPage::createRestoreJob(QString name, KebRestoreEntryList entries)
{
    d->createRestoreJob(name, entries);
}

} // namespace Keb
