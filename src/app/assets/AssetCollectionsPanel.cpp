/*
 * Shows the collections an asset belongs to, with a row for each other member that can be shown,
 * and lets the user open a member or take it out of its collection. Setting or changing the asset
 * starts a numbered read on a worker; its answer clears the old rows and builds new ones on the
 * GUI thread, and pictures follow separately. A removal runs on a worker too, in one transaction,
 * and on success posts a system message and reads the list again. The panel is disabled while a
 * read or a removal is under way. Rows must be retired before their layouts are cleared, because
 * retiring looks a widget up in those layouts.
 */
#include "app/assets/AssetCollectionsPanel.h"
#include "LibraryLogging.h"

#include "database/assets/AssetCollection.h"
#include "database/clips/Clip.h"
#include "database/core/Connection.h"
#include "database/core/Transaction.h"
#include "database/files/FileData.h"
#include "database/images/ImageEssence.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "services/messages/SystemMessageHandler.h"
#include "ui/modal/ModalCalls.h"
#include "util/thread/BackgroundCall.h"
#include "util/uuid/Uuid.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace AssetCollections {

namespace {

// The removal opens this connection and begins its transaction on it, so both calls have to use
// the same name.
const QString gDatabase = QStringLiteral("velmorant");

// One collection as the worker read it: its record and its other members' live assets, in
// member order (a member without a live asset is left out).
struct ReadCollection
{
    // The full record, own asset and unloadable members included; only the list below is filtered.
    // Each pair there holds the member's asset id and its loaded object.
    Qorm::AssetCollectionData collection;
    QList<QPair<int, AssetCollections::MemberAsset>> members;
};

// The collections of the asset with their members loaded, so that building the rows on the GUI
// thread waits for nothing. Runs on a worker. The members' pictures are not read here: the rows
// read them on the picture pool (PanelPrivate::showPicture), so that a files service that does
// not answer holds up no list.
QList<ReadCollection> readCollections(int ownAssetId)
{
    QList<ReadCollection> read;
    for (const Qorm::AssetCollectionData &collection : SQL::AssetCollection::getAssetCollectionsOfAsset(ownAssetId)) {
        ReadCollection block;
        block.collection = collection;
        for (const Qorm::AssetCollectionMember &member : collection.members()) {
            // The panel's own asset is a member as well, but gets no row of its own.
            if (member.assetID() == ownAssetId)
                continue;
            const AssetCollections::MemberAsset asset
                = AssetCollections::loadMemberAsset(member.assetID(), member.assetType());
            if (!asset.clip && !asset.image && !asset.file)
                continue;
            block.members.append(qMakePair(member.assetID(), asset));
        }
        // A collection is kept even when none of its other members could be loaded, so it still
        // counts when showRead() decides whether the panel is visible.
        read.append(block);
    }
    return read;
}

// What a removal wrote: the record as written and the action word; ok false when nothing was.
struct Removal
{
    // Set last, after the commit. The other two fields may already be filled while this is false,
    // so test it before using them.
    bool ok = false;
    Qorm::AssetCollectionData written;
    QString action;
};

// Takes the member out of the collection in the database. Runs on a worker: the read, the
// removal and the write (or delete) stand or fall together.
Removal removeMember(int collectionId, int assetId)
{
    Removal removal;
    // A transaction needs an open connection.
    Database::Connection::instance(gDatabase)->openIfNecessary();
    // Begun before the record is read, so that the member list being changed belongs to the same
    // transaction as the write.
    Database::Transaction transaction(gDatabase);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "AssetCollections::Panel: can't begin a transaction to remove a member";
        return removal;
    }
    Qorm::AssetCollectionData collection = SQL::AssetCollection::getAssetCollection(collectionId);
    const QList<Qorm::AssetCollectionMember> members = collection.members();
    // Walks a copy of the member list, since removeMember() changes the collection's own; the
    // first match ends the search.
    for (const Qorm::AssetCollectionMember &member : members) {
        if (member.assetID() == assetId) {
            collection.removeMember(member);
            break;
        }
    }
    // A collection of one member is not kept. With members 7 and 9, removing 7 leaves only 9, so 9
    // is taken out too and the record is deleted; with 7, 8 and 9, removing 7 leaves two and the
    // record is updated.
    if (collection.members().size() == 1) {
        const Qorm::AssetCollectionMember last = collection.members().first();
        collection.removeMember(last);
        // Kept before the delete, because the message sent afterwards still needs the id, uuid and
        // name of the deleted collection.
        removal.written = collection;
        if (!SQL::AssetCollection::deleteAssetCollection(collection))
            return removal;
        removal.action = QStringLiteral("deleted");
    } else {
        removal.written = collection;
        if (SQL::AssetCollection::updateAssetCollection(collection) != Database::Util::Updated)
            return removal;
        removal.action = QStringLiteral("updated");
    }
    // Until this succeeds nothing counts as written: a failed commit returns with ok false, so no
    // message is sent and the list is not read again.
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "AssetCollections::Panel: the removal of a member was not committed";
        return removal;
    }
    removal.ok = true;
    return removal;
}

} // namespace

// Holds the panel's state and the slots behind it. It is a QObject child of the panel, so it goes
// with the panel, and it is the context object handed to the background calls.
class Panel::PanelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit PanelPrivate(Panel *panel);

    void setupForm();
    // Reads the list on a worker; showRead() puts it in place.
    void rebuild();
    // The first argument is the number the read was started with; only the answer to the latest
    // read is shown.
    void showRead(int answered, const QList<ReadCollection> &read);
    void removed(const Removal &removal);
    void updateEnabled();
    void addAssetCollection(const ReadCollection &read);
    // Deletes a widget of the last build; the one whose signal is being handled goes once its
    // handler has returned.
    void retire(QWidget *widget);
    // The member's picture: fetched and read off the GUI thread when it is not at hand.
    void showPicture(ClickableLabel *label, AssetEntry entry);
    void sendCollectionMessage(const Qorm::AssetCollectionData &collection, const QString &action);
    // Falls back to the shared handler when no bus was set, and also when the one set has since
    // been destroyed, since the QPointer is then null.
    SystemMessageHandler *messageBus() const { return bus ? bus.data() : SystemMessageHandler::instance(); }

    Panel *panel;
    bool readOnly = false;
    Qorm::AssetPtr asset;
    // Headers, thumbnails, names and fillers of the last build. Clearing a layout does not delete
    // the widgets in it, so they are listed here to be retired one by one; the remove buttons have
    // their own list.
    QList<QWidget *> memberWidgets;
    QList<AssetRemoveButton *> removeButtons;
    QVBoxLayout *innerLayout = nullptr;
    // Filled only while the context menu is up; the two menu slots take their entry from here.
    AssetEntry contextEntry;
    // Not owned, and null unless the owner sets it.
    ModalCalls *calls = nullptr;
    QPointer<SystemMessageHandler> bus;
    // The label whose click is being passed on, null otherwise. retire() must not delete this one
    // directly.
    QObject *busySender = nullptr;
    // The read whose answer the panel waits for; answers of earlier reads are dropped.
    int read = 0;
    // These two flags are independent, and the panel is enabled again only when both are false.
    bool reading = false;
    bool removing = false;

public slots:
    void onExploreToClip();
    void onOpenClip();
    void onMemberClicked(int assetId);
    void onRemoveClicked(bool checked);
    void onAssetChanged(Qorm::Field field);
};

Panel::PanelPrivate::PanelPrivate(Panel *panel)
    : QObject(panel)
    , panel(panel)
{
}

void Panel::PanelPrivate::setupForm()
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("AssetCollectionsTray"));
    panel->resize(759, 26);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    panel->setSizePolicy(policy);

    auto *horizontalLayout = new QHBoxLayout(panel);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout->setSizeConstraint(QLayout::SetMinimumSize);
    horizontalLayout->setContentsMargins(11, 0, 11, 0);

    auto *fileLayout = new QVBoxLayout();
    fileLayout->setObjectName(QStringLiteral("vBoxLayout_file"));
    fileLayout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *label = new QLabel(panel);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum));
    label->setAlignment(Qt::AlignCenter);
    label->setText(QCoreApplication::translate("AssetCollectionsTray", "Associated Assets"));
    fileLayout->addWidget(label);

    // Holds one grid per collection, added by addAssetCollection() and emptied by showRead().
    innerLayout = new QVBoxLayout();
    innerLayout->setObjectName(QStringLiteral("innerLayout"));
    innerLayout->setSizeConstraint(QLayout::SetMinimumSize);
    fileLayout->addLayout(innerLayout);
    fileLayout->setStretch(0, 0);
    fileLayout->setStretch(1, 1);

    horizontalLayout->addLayout(fileLayout, 10);
}

void Panel::PanelPrivate::retire(QWidget *widget)
{
    // Deleting the label that is still emitting its signal would leave its mouse handler running
    // in a destroyed object.
    if (widget != busySender) {
        delete widget;
        return;
    }
    // Still the panel's child, so it goes with the panel should the event loop not run again.
    for (int i = 0; i < innerLayout->count(); ++i) {
        // Each block is the grid of one collection; removeWidget() does nothing in the grids that
        // do not hold the widget.
        if (QLayout *block = innerLayout->itemAt(i)->layout())
            block->removeWidget(widget);
    }
    // The deletion waits for the event loop, so without this the old label would stay visible over
    // the new rows.
    widget->hide();
    widget->deleteLater();
}

void Panel::PanelPrivate::updateEnabled()
{
    panel->setEnabled(!reading && !removing);
}

void Panel::PanelPrivate::rebuild()
{
    // Counted up even when there is no asset, so that a pending answer for the previous one is
    // dropped. If read 1 is still running when a new asset starts read 2, answer 1 no longer
    // matches and the panel stays disabled until answer 2 arrives.
    const int current = ++read;
    if (!asset || !asset->isValid()) {
        reading = false;
        // Nothing has to be read, so the old rows go and the panel hides at once, before this call
        // returns.
        showRead(current, {});
        return;
    }
    reading = true;
    updateEnabled();
    int ownAssetId = -1;
    {
        // Read once here: the worker never touches the live asset's record.
        ownAssetId = asset->assetData().assetID();
    }
    // The answer carries the number of this read, not the value of the counter when it arrives;
    // that difference is how showRead() recognises a stale one.
    Thread::runInBackground(
        this, [ownAssetId] { return readCollections(ownAssetId); },
        [this, current](const QList<ReadCollection> &read) { showRead(current, read); });
}

void Panel::PanelPrivate::showRead(int answered, const QList<ReadCollection> &collections)
{
    // Returns before touching the reading flag, because a newer read is still pending and owns it.
    if (answered != read)
        return;
    reading = false;
    updateEnabled();
    // Has to come before clearLayout(): retire() finds the grid of a postponed label through
    // innerLayout.
    for (QWidget *widget : qAsConst(memberWidgets))
        retire(widget);
    for (AssetRemoveButton *button : qAsConst(removeButtons))
        retire(button);
    memberWidgets.clear();
    removeButtons.clear();
    // Picks the QLayout overload, which empties innerLayout but keeps it for the next build; the
    // QLayoutItem overload would delete it.
    clearLayout(innerLayout);

    if (asset && asset->isValid()) {
        for (const ReadCollection &collection : collections)
            addAssetCollection(collection);
        // An asset in no collection hides the whole panel, title included.
        panel->setVisible(!collections.isEmpty());
    } else {
        panel->hide();
    }
    // Sent after every accepted answer, also when the list is empty or there is no asset.
    emit panel->rebuilt();
}

void Panel::PanelPrivate::showPicture(ClickableLabel *label, AssetEntry entry)
{
    label->setPixmap(entry.smallThumbIfReady());
    if (entry.thumbReady())
        return;
    // Read on the picture pool, the member's placeholder showing meanwhile; nothing comes to a
    // label gone with a rebuild.
    const AssetEntry::ThumbFetch fetch = entry.beginThumbFetch();
    // The label is the context object, which ties the answer to its lifetime. The closure works on
    // its own copies of the entry and the fetch.
    Thread::readPictureInBackground(
        label, [fetch] { return fetch.load(); },
        [label, entry, fetch](const QImage &image) mutable {
            if (entry.endThumbFetch(fetch, image))
                label->setPixmap(entry.getSmallThumb());
        });
}

void Panel::PanelPrivate::addAssetCollection(const ReadCollection &read)
{
    const Qorm::AssetCollectionData &collection = read.collection;
    qCDebug(lcLibrary) << "addAssetCollection";
    qCDebug(lcLibrary) << "members:" << collection.members().size();

    auto *grid = new QGridLayout();
    grid->setSpacing(6);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 0);
    grid->setColumnStretch(3, 1);

    // Members start below the header if there is one: a named collection with two members uses
    // rows 0 to 2, an unnamed one rows 0 and 1.
    int row = 0;
    if (!collection.name().isEmpty()) {
        auto *header = new QLabel();
        // Names are users' texts.
        header->setTextFormat(Qt::PlainText);
        header->setText(collection.name());
        header->setObjectName(QStringLiteral("group_header"));
        grid->addWidget(header, 0, 0, 1, 2);
        memberWidgets << header;
        row = 1;
    }

    // Decided once per build, so a later change of the read-only flag shows in the buttons only
    // after the next rebuild.
    const bool removable = !readOnly && asset->isValid();
    for (const auto &member : read.members) {
        const int memberId = member.first;
        AssetEntry entry = entryFor(member.second);
        // Skipped before the row number moves on, so no empty row is left in the grid.
        if (!entry.isValid())
            continue;

        auto *thumbnail = new ClickableLabel(entry, memberId);
        showPicture(thumbnail, entry);
        auto *name = new ClickableLabel(entry, memberId);
        name->setTextFormat(Qt::PlainText);
        name->setText(entry.getName());
        connect(thumbnail, &ClickableLabel::clicked, this, &PanelPrivate::onMemberClicked);
        connect(name, &ClickableLabel::clicked, this, &PanelPrivate::onMemberClicked);
        grid->addWidget(thumbnail, row, 0);
        grid->addWidget(name, row, 1);
        if (removable) {
            // The button carries both ids, which is all onRemoveClicked() needs to know about the
            // row.
            AssetRemoveButton *button = createRemoveButton(collection.id(), memberId);
            connect(button, &QAbstractButton::clicked, this, &PanelPrivate::onRemoveClicked);
            grid->addWidget(button, row, 2);
            removeButtons << button;
        }
        // Sits in the only column with a stretch, so spare width goes here and the picture, name
        // and button stay together on the left.
        auto *filler = new QLabel();
        grid->addWidget(filler, row, 3);
        memberWidgets << thumbnail << name << filler;
        ++row;
    }
    // The widgets were made without a parent; adding the grid to the panel's layout makes them the
    // panel's children.
    innerLayout->addLayout(grid);
}

void Panel::PanelPrivate::sendCollectionMessage(const Qorm::AssetCollectionData &collection, const QString &action)
{
    // Lists the members as written, after the removal. For a deleted collection it is empty,
    // because the last member was taken out as well.
    QVariantList members;
    for (const Qorm::AssetCollectionMember &member : collection.members())
        members << member.assetID();
    QVariantMap value;
    value.insert(QStringLiteral("asset_collection_id"), collection.id());
    value.insert(QStringLiteral("asset_collection_uuid"), uuidToStrippedString(collection.uuid()));
    value.insert(QStringLiteral("name"), collection.name());
    value.insert(QStringLiteral("members"), members);
    // The action word completes the message name, giving "asset:collection:updated" or
    // "asset:collection:deleted".
    messageBus()->postMessage(SystemMessage(QStringLiteral("asset:collection:") + action, value, QString()));
}

void Panel::PanelPrivate::onExploreToClip()
{
    AssetEntry::exploreTo(contextEntry);
}

void Panel::PanelPrivate::onOpenClip()
{
    AssetEntry::open(contextEntry);
}

void Panel::PanelPrivate::onMemberClicked(int)
{
    // The asset id in the signal is not used; the entry comes from the label that sent it, and a
    // call without such a sender does nothing.
    auto *label = qobject_cast<ClickableLabel *>(sender());
    if (!label || !label->entry().isValid())
        return;
    // The owner may give the panel the member's asset, which rebuilds it under this label.
    QObject *outer = busySender;
    // Marked only for the duration of the signal, and the earlier value is put back afterwards, so
    // a click handled inside another one does not lose the outer label's protection. The receiver
    // is given a copy of the entry, not the label's own.
    busySender = label;
    emit panel->assetActivated(AssetEntry(label->entry()));
    busySender = outer;
}

void Panel::PanelPrivate::onRemoveClicked(bool)
{
    auto *button = qobject_cast<AssetRemoveButton *>(sender());
    // Ids of zero or below name no stored record, and a second click during a running removal is
    // ignored.
    if (!button || button->collectionId() <= 0 || button->assetId() <= 0 || removing)
        return;
    removing = true;
    updateEnabled();
    // Copied out of the button, so that the worker does not depend on a widget a rebuild may
    // delete.
    const int collectionId = button->collectionId();
    const int assetId = button->assetId();
    Thread::runInBackground(
        this, [collectionId, assetId] { return removeMember(collectionId, assetId); },
        [this](const Removal &removal) { removed(removal); });
}

void Panel::PanelPrivate::removed(const Removal &removal)
{
    removing = false;
    updateEnabled();
    // A failure leaves the collection as it was and sends nothing; the list stays.
    if (!removal.ok)
        return;
    // Sent from the written record before the list is read again, so receivers hear of the change
    // without waiting for the rebuild.
    sendCollectionMessage(removal.written, removal.action);
    rebuild();
}

void Panel::PanelPrivate::onAssetChanged(Qorm::Field)
{
    // Whichever field changed, the whole list is read again.
    rebuild();
}

// Panel

Panel::Panel(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , AbstractTextZoomInterface(this)
    , d(new PanelPrivate(this))
{
    // Must come first, as it creates innerLayout. The refresh at the end finds no asset yet, so a
    // new panel starts out hidden.
    d->setupForm();
    d->innerLayout->setSpacing(12);
    refresh();
}

Panel::~Panel() = default;

Qorm::AssetPtr Panel::asset() const
{
    return d->asset;
}

void Panel::setReadOnly(bool readOnly)
{
    // Does not rebuild: rows already shown keep their remove buttons until the next refresh, while
    // the context menu checks the flag each time it is asked for.
    d->readOnly = readOnly;
}

void Panel::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

void Panel::setMessageBus(SystemMessageHandler *bus)
{
    d->bus = bus;
}

bool Panel::isBusy() const
{
    // Pictures still being fetched do not count as busy.
    return d->reading || d->removing;
}

void Panel::setAsset(Qorm::AssetPtr asset)
{
    // Disconnected before the pointer is replaced, otherwise changes of the former asset would go
    // on rebuilding this panel.
    if (d->asset)
        d->asset->disconnectValueChanged(d, SLOT(onAssetChanged(Qorm::Field)));
    d->asset = asset;
    if (d->asset)
        d->asset->connectValueChanged(d, SLOT(onAssetChanged(Qorm::Field)));
    refresh();
}

void Panel::refresh()
{
    d->onAssetChanged(Qorm::Field());
}

void Panel::contextMenuEvent(QContextMenuEvent *event)
{
    if (d->readOnly)
        return;
    event->accept();
    // Only thumbnails and member names are of this type; a click on a header, a button or empty
    // space brings up no menu.
    auto *label = qobject_cast<ClickableLabel *>(childAt(event->pos()));
    if (!label)
        return;
    // Copied from the label, because a rebuild while the menu is open may delete the label.
    d->contextEntry = label->entry();
    if (d->contextEntry.isAvailableLocally()) {
        auto *menu = new QMenu(this);
        QAction *explore = menu->addAction(tr("Explore to..."));
        connect(explore, &QAction::triggered, d, &PanelPrivate::onExploreToClip);
        QAction *open = menu->addAction(tr("Open..."));
        connect(open, &QAction::triggered, d, &PanelPrivate::onOpenClip);
        // The choice has to be handled before this returns: the next lines delete the menu and
        // clear the entry its slots read.
        ModalCalls::orReal(d->calls)->menu(menu, mapToGlobal(event->pos()));
        delete menu;
    }
    d->contextEntry = AssetEntry();
}

// ClickableLabel

ClickableLabel::ClickableLabel(const AssetEntry &entry, int assetId, QWidget *parent)
    : QLabel(parent)
    , m_entry(entry)
    , m_assetId(assetId)
{
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcLibrary) << "clicked" << m_assetId;
    if (event->button() == Qt::LeftButton) {
        event->accept();
        // Nothing of the label is used after the signal, as its receiver may have rebuilt the
        // panel. Other mouse buttons go on to QLabel.
        emit clicked(m_assetId);
        return;
    }
    QLabel::mousePressEvent(event);
}

// AssetRemoveButton

AssetRemoveButton::AssetRemoveButton(int collectionId, int assetId, QWidget *parent)
    : ImageButton(parent)
    , m_collectionId(collectionId)
    , m_assetId(assetId)
{
}

// Free functions

void clearLayout(QLayoutItem *item)
{
    QLayout *layout = item ? item->layout() : nullptr;
    if (!layout)
        return;
    // Nested layouts are emptied from the inside out, so a layout is deleted only once it has no
    // children left.
    while (QLayoutItem *child = layout->takeAt(0))
        clearLayout(child);
    delete item;
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    // Children go to the QLayoutItem overload, which deletes nested layouts; the layout passed in
    // here survives.
    while (QLayoutItem *child = layout->takeAt(0))
        clearLayout(child);
}

MemberAsset loadMemberAsset(int assetId, Qorm::AssetDataType type)
{
    // An asset without clip, image or file makes no live object.
    MemberAsset member;
    // Goes from the asset id to the id of its clip, image or file, and from there to the live
    // object. At most one field is set; when no positive id is found, or the type is none of the
    // three, all stay empty and readCollections() leaves the member out.
    switch (type) {
    case Qorm::ClipAssetType: {
        const int clipId = SQL::Clip::clipIdForAssetId(assetId);
        if (clipId > 0)
            member.clip = Qorm::Clip::getClip(clipId, Qorm::Asset::Synchronous);
        break;
    }
    case Qorm::ImageAssetType: {
        const int imageId = SQL::ImageEssence::imageIdForAssetID(assetId);
        if (imageId > 0)
            member.image = Qorm::Image::getImage(imageId, Qorm::Asset::Synchronous);
        break;
    }
    case Qorm::FileAssetType: {
        const int fileId = SQL::FileData::fileIdForAssetId(assetId);
        if (fileId > 0)
            member.file = Qorm::File::getFile(fileId, Qorm::Asset::Synchronous);
        break;
    }
    default:
        break;
    }
    return member;
}

AssetEntry entryFor(const MemberAsset &member)
{
    // Takes the first object present, in the order clip, image, file; without one the result is a
    // default entry.
    if (member.clip)
        return AssetEntry(member.clip);
    if (member.image)
        return AssetEntry(member.image);
    if (member.file)
        return AssetEntry(member.file);
    return AssetEntry();
}

AssetEntry getEntryForAsset(int assetId, Qorm::AssetDataType type)
{
    // Does the lookup and the load in the calling thread, unlike the panel's own rows, whose
    // members are loaded on a worker first.
    return entryFor(loadMemberAsset(assetId, type));
}

AssetRemoveButton *createRemoveButton(int collectionId, int assetId)
{
    // Created without a parent; the caller has to place it in a layout or delete it.
    auto *button = new AssetRemoveButton(collectionId, assetId);
    button->setCheckable(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
    button->setProperty("hoverImage", QPixmap(QStringLiteral(":/buttons/remove_hover")));
    button->setProperty("pressedImage", QPixmap(QStringLiteral(":/buttons/remove_on")));
    button->setProperty("image", QPixmap(QStringLiteral(":/buttons/remove")));
    return button;
}

} // namespace AssetCollections

#include "AssetCollectionsPanel.moc"
