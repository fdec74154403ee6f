/*
 * Shows projects as a sorted and filtered tree, and turns menu choices, double clicks, drags and
 * clipboard use into calls on the project model and the metadata service. ProjectView is a thin
 * widget; ProjectViewPrivate owns the source model and the sort model and holds the slots behind
 * the menu. The view deals in sort-model indexes while the project model expects source indexes,
 * so handlers map between the two before acting. Menus are built for the current target or
 * selection, and the slots look it up afresh when they run. Paste and export read from the service
 * on a background thread, with a flag that refuses a second run meanwhile.
 */
#include "ui/projects/ProjectView.h"

#include "interchange/automation/SimpleAutomationService.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/dragexport/DragUtil.h"
#include "model/dragexport/FormatBound.h"
#include "records/assets/SharedResourceData.h"
#include "records/projects/SequenceData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"
#include "ui/modal/ModalCalls.h"
#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectSortModel.h"
#include "ui/proxydownload/DownloadProxyDialog.h"
#include "ui/sessions/AdminServer.h"
#include "util/thread/BackgroundCall.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPersistentModelIndex>

#include <memory>

namespace {

// Marks clipboard data that carries a list of sequence ids. Copying writes it, while the menu
// check and the paste look for it, so these must keep using the same string.
const QString SequenceIdListType = QStringLiteral("application/sequence.id.list");

// A selected folder while a selection is deleted, with the selected folders inside it.
struct FolderNode
{
    explicit FolderNode(const QPersistentModelIndex &folder)
        : index(folder)
    {
    }

    // Takes the candidate when it is a child of this folder or of a folder under it.
    bool accept(std::unique_ptr<FolderNode> &candidate)
    {
        // On success the candidate has been moved into the tree and the caller's pointer is null.
        // On failure it is untouched and the caller still owns it, which is what lets the caller
        // offer the same pointer to one root after another.
        if (candidate->index.parent() == QModelIndex(index)) {
            children.push_back(std::move(candidate));
            return true;
        }
        for (std::unique_ptr<FolderNode> &child : children) {
            if (child->accept(candidate))
                return true;
        }
        return false;
    }

    // Children first, then the folder.
    void collect(QList<QPersistentModelIndex> &order) const
    {
        for (const std::unique_ptr<FolderNode> &child : children)
            child->collect(order);
        order << index;
    }

    QPersistentModelIndex index;
    std::vector<std::unique_ptr<FolderNode>> children;
};

} // namespace

// Being a QObject, this can be the receiver of the menu actions' signals and can use sender(). Its
// Q_OBJECT stands in a source file, so the include of ProjectView.moc at the end has to stay. As a
// child of the view it is deleted with the view.
class ProjectView::ProjectViewPrivate : public QObject
{
    Q_OBJECT

public:
    explicit ProjectViewPrivate(ProjectView *owner)
        : QObject(owner)
        , view(owner)
    {
        // On this first call both model pointers are still null, so the two deletes at the end of
        // resetModels do nothing. The view has a model from here on, which the ProjectView
        // constructor relies on when it sets up the header.
        resetModels({});
    }

    ~ProjectViewPrivate() override
    {
        delete sortModel;
        delete model;
    }

    // Replaces both models instead of refilling them. Indexes, selection and expansion from before
    // are void afterwards, persistent indexes into the old model turn invalid, and a filter given
    // to the old sort model is not carried over to the new one.
    void resetModels(const QList<Qorm::ProjectData> &projects)
    {
        // The view lets go of the old pair before it goes.
        ProjectModel *oldModel = model;
        ProjectSortModel *oldSort = sortModel;
        model = new ProjectModel(projects);
        sortModel = new ProjectSortModel;
        sortModel->setSourceModel(model);
        // With dynamic sorting a row may move in the view as soon as its data changes, so a view
        // index has to be mapped after a change to the model, not kept from before it.
        sortModel->setDynamicSortFilter(true);
        sortModel->sort(0, Qt::AscendingOrder);
        sortModel->setSortLocaleAware(true);
        view->setModel(sortModel);
        // The sort model goes before its source, because it still refers to the source model until
        // it is deleted. The destructor keeps the same order.
        delete oldSort;
        delete oldModel;
    }

    QModelIndexList selectedSourceIndexes() const
    {
        QModelIndexList indexes;
        if (!view->selectionModel())
            return indexes;
        // selectedRows reports a row only when the whole row is selected, and gives one index per
        // row, so a row with five selected cells counts once. The results are source indexes,
        // ready for calls on the project model.
        for (const QModelIndex &row : view->selectionModel()->selectedRows(0)) {
            const QModelIndex source = sortModel->mapToSource(row);
            if (source.isValid())
                indexes << source;
        }
        return indexes;
    }

    // A function given through setFeatureCheck decides alone when there is one. Otherwise the
    // server is asked, and having no server instance counts as the feature being off.
    bool hasFeature(Qorm::Feature feature) const
    {
        if (featureCheck)
            return featureCheck(feature);
        Admin::Server *server = Admin::Server::instance();
        return server && server->isFeatureEnabled(feature);
    }

    bool clipboardHasSequences() const
    {
        const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data && data->hasFormat(SequenceIdListType);
    }

    QAction *addAction(QMenu *menu, const QString &text, void (ProjectViewPrivate::*slot)())
    {
        QAction *action = menu->addAction(text);
        // Naming this object as the receiver ends the connection if it is destroyed before the
        // menu, which can happen to a menu handed out by contextMenu.
        connect(action, &QAction::triggered, this, slot);
        return action;
    }

    QMenu *buildMenu(const QPoint &pos);
    Keb::KebRestoreEntryList collectRestoreEntries(const Qorm::Projects::FolderStructure &structure) const;
    Qorm::SequencePtr addSequenceToTarget(
        const QModelIndex &target, const Qorm::SequencePtr &sequence, const QList<Qorm::ProjectEntryData> &holders);

public slots:
    void onCustomContextMenuRequested(const QPoint &pos);
    void onDeleteCurrentItem();
    void onDeleteSelectedItems();
    void onDownloadProxy();
    void onCreateRestoreJobFromCurrentItem();
    void onAddUserFolder();
    void onAddUserSequence();
    void onRemoveUserFolder();
    void onCopySequenceFromCurrentItem();
    void onExport();
    void onActivateAutomationTemplate();
    void onExploreToClip();
    void onOpenClip();
    void onPasteSequenceFromClipBoard();
    void onAddSharedResource();
    void onGenerateSequenceAAF();
    void onGenerateMulticamSequenceAAF();

    // Takes a sort-model index, as the view's activated signal delivers it; edit calls it too, for
    // a double click on an icon. A row whose entry has no sequence, clip, image or file, such as a
    // plain folder, sends no signal.
    void onItemActivated(const QModelIndex &sortIndex)
    {
        const QModelIndex source = sortModel->mapToSource(sortIndex);
        if (!source.isValid())
            return;
        const AssetEntry entry = model->entry(source);
        if (entry.sequence || entry.clip || entry.image || entry.file)
            emit view->entryChosen(entry);
    }

public:
    ProjectView *view;
    ProjectModel *model = nullptr;
    ProjectSortModel *sortModel = nullptr;
    // Borrowed and not deleted here. It stays null until setModalCalls is called, so calls go
    // through ModalCalls::orReal instead of using the pointer directly.
    ModalCalls *modalCalls = nullptr;
    // The export waits for the capture's log entries.
    bool exportUnderWay = false;
    // A paste waits for its clones.
    bool pasteUnderWay = false;
    std::function<bool(Qorm::Feature)> featureCheck;
};

// Returns null when there is nothing to offer for the selection, or a menu that may still be
// empty, so callers have to handle both. The menu starts as a child of the view;
// onCustomContextMenuRequested deletes it after use, and contextMenu passes it to its caller.
QMenu *ProjectView::ProjectViewPrivate::buildMenu(const QPoint &pos)
{
    Q_UNUSED(pos)
    const int selectedRows = view->selectionModel() ? view->selectionModel()->selectedRows(0).size() : 0;
    // With two or more rows selected there is no single target, so only actions that walk the
    // selection are offered. Read-only rows and rows of type 2 do not count as deletable. If three
    // rows are selected and two of them are read-only, one deletable row is enough for the menu to
    // appear; with none there is no menu at all, not even for proxies.
    if (selectedRows >= 2) {
        int deletable = 0;
        for (const QModelIndex &index : selectedSourceIndexes()) {
            if (!model->isReadOnly(index) && model->itemType(index) != 2)
                ++deletable;
        }
        if (deletable == 0)
            return nullptr;
        auto *menu = new QMenu(view);
        //: %n is the number of items to delete (1 or more)
        addAction(menu, tr("Delete %n Item(s)", nullptr, selectedRows), &ProjectViewPrivate::onDeleteSelectedItems);
        if (hasFeature(Qorm::FeatureDownload))
            addAction(menu, tr("Download Proxies..."), &ProjectViewPrivate::onDownloadProxy);
        return menu;
    }

    const QModelIndex target = view->targetIndex();
    if (!target.isValid())
        return nullptr;
    // The target may be hidden by the filter, in which case it has no index in the sort model and
    // gets no menu.
    const QModelIndex shown = sortModel->mapFromSource(target);
    if (!shown.isValid())
        return nullptr;
    auto *menu = new QMenu(view);
    // Read-only is settled here for creating, pasting and deleting a folder: those slots do not
    // ask again, so a new way of calling them needs its own test.
    const bool readOnly = model->isReadOnly(target);
    const QString name = shown.data(Qt::DisplayRole).toString();
    const QString restoreText = tr("Create Keb Restore Job from '%1'").arg(name);
    switch (model->itemType(target)) {
    case 2:
        if (!readOnly) {
            addAction(menu, tr("Create sequence"), &ProjectViewPrivate::onAddUserSequence);
            addAction(menu, tr("Create folder"), &ProjectViewPrivate::onAddUserFolder);
            if (clipboardHasSequences())
                addAction(menu, tr("Paste sequence"), &ProjectViewPrivate::onPasteSequenceFromClipBoard);
        }
        if (hasFeature(Qorm::FeatureKebFileRestore))
            addAction(menu, restoreText, &ProjectViewPrivate::onCreateRestoreJobFromCurrentItem);
        break;
    case 4:
        if (!readOnly) {
            addAction(menu, tr("Create folder"), &ProjectViewPrivate::onAddUserFolder);
            // Asked of the sort model: rows filtered out do not count.
            if (!sortModel->hasChildren(shown))
                addAction(menu, tr("Delete folder"), &ProjectViewPrivate::onRemoveUserFolder);
            addAction(menu, tr("Create sequence"), &ProjectViewPrivate::onAddUserSequence);
            if (clipboardHasSequences())
                addAction(menu, tr("Paste Sequence"), &ProjectViewPrivate::onPasteSequenceFromClipBoard);
        }
        if (hasFeature(Qorm::FeatureKebFileRestore))
            addAction(menu, restoreText, &ProjectViewPrivate::onCreateRestoreJobFromCurrentItem);
        break;
    case 3: {
        const AssetEntry entry = model->entry(target);
        if (!readOnly)
            addAction(menu, tr("Delete '%1'").arg(name), &ProjectViewPrivate::onDeleteCurrentItem);
        if (hasFeature(Qorm::FeatureKebFileRestore))
            addAction(menu, restoreText, &ProjectViewPrivate::onCreateRestoreJobFromCurrentItem);
        if (entry.hasValidSequence())
            addAction(menu, tr("Copy Sequence '%1'").arg(name), &ProjectViewPrivate::onCopySequenceFromCurrentItem);
        addAction(menu, tr("Metadata Export..."), &ProjectViewPrivate::onExport);
        if (entry.isAvailableLocally()) {
            addAction(menu, tr("Explore to..."), &ProjectViewPrivate::onExploreToClip);
            addAction(menu, tr("Open..."), &ProjectViewPrivate::onOpenClip);
        }
        if (hasFeature(Qorm::FeatureDownload))
            addAction(menu, tr("Download Proxies..."), &ProjectViewPrivate::onDownloadProxy);
        SimpleAutomationService *automation = SimpleAutomationService::instance();
        if (automation->isAvailable()) {
            // The submenu's actions share one slot, which learns the chosen template from the text
            // of the action. The text therefore has to remain the exact template name, without
            // decoration.
            const QStringList templates = automation->availableTemplates({entry});
            if (!templates.isEmpty()) {
                auto *submenu = new QMenu(tr("Automation..."), menu);
                for (const QString &name : templates)
                    addAction(submenu, name, &ProjectViewPrivate::onActivateAutomationTemplate);
                menu->addMenu(submenu);
            }
        }
        break;
    }
    default:
        break;
    }
    return menu;
}

void ProjectView::ProjectViewPrivate::onCustomContextMenuRequested(const QPoint &pos)
{
    // The pointer frees the menu when this function ends. The modal call has returned by then, so
    // the slot of a chosen action has already run.
    std::unique_ptr<QMenu> menu(buildMenu(pos));
    if (!menu || menu->actions().isEmpty())
        return;
    // For a scroll area such as this view the requested position is in viewport coordinates, so it
    // is the viewport that maps it to the screen.
    ModalCalls::orReal(modalCalls)->menu(menu.get(), view->viewport()->mapToGlobal(pos));
}

void ProjectView::ProjectViewPrivate::onDeleteCurrentItem()
{
    qDebug() << "onDeleteCurrentItem";
    const QModelIndex source = sortModel->mapToSource(view->selectionModel()->currentIndex());
    if (!source.isValid() || model->isReadOnly(source))
        return;
    model->removeLater(source);
}

void ProjectView::ProjectViewPrivate::onRemoveUserFolder()
{
    qDebug() << "onRemoveUserFolder";
    const QModelIndex source = sortModel->mapToSource(view->selectionModel()->currentIndex());
    if (source.isValid())
        model->removeLater(source);
}

// Deletes the selected entries first and then the selected folders, innermost first. Read-only
// rows are left out, and so are rows that are neither entries (type 3) nor folders (type 4).
void ProjectView::ProjectViewPrivate::onDeleteSelectedItems()
{
    // The indexes are persistent because each removal can shift the rows that remain. A persistent
    // index follows its row, and turns invalid when the row goes, which the loops below test
    // before using it.
    QList<QPersistentModelIndex> entries;
    QList<QPersistentModelIndex> folders;
    for (const QModelIndex &index : selectedSourceIndexes()) {
        if (model->isReadOnly(index))
            continue;
        const int kind = model->itemType(index);
        if (kind == 3) {
            qDebug() << "item:" << index.data().toString();
            entries << QPersistentModelIndex(index);
        } else if (kind == 4) {
            qDebug() << "folder:" << index.data().toString();
            folders << QPersistentModelIndex(index);
        }
    }

    for (const QPersistentModelIndex &entry : entries) {
        if (!entry.isValid() || model->isReadOnly(entry))
            continue;
        model->removeLater(entry);
    }

    // Sub-folders before the folders that hold them, whatever the order of selection.
    std::vector<std::unique_ptr<FolderNode>> roots;
    // First pass: each folder is offered to the roots found so far. A folder that comes before its
    // parent in the selection finds no taker yet and stays a root until the second pass.
    for (const QPersistentModelIndex &folder : folders) {
        auto node = std::make_unique<FolderNode>(folder);
        bool taken = false;
        for (std::unique_ptr<FolderNode> &root : roots) {
            if (root->accept(node)) {
                taken = true;
                break;
            }
        }
        if (!taken)
            roots.push_back(std::move(node));
    }
    // The second pass takes elements out of roots as it goes, so it walks plain pointers copied
    // beforehand. They stay valid because the nodes live on the heap and only change owner until
    // roots is cleared.
    std::vector<FolderNode *> copy;
    for (const std::unique_ptr<FolderNode> &root : roots)
        copy.push_back(root.get());
    // Second pass: each root is offered to the other roots. Say A holds B, B holds C, and they
    // were selected as C, B, A. The first pass leaves three roots; here C goes under B, then B
    // under A, and A finds no taker and returns to its place. Collecting gives C, B, A.
    for (FolderNode *candidate : copy) {
        auto at = std::find_if(roots.begin(), roots.end(),
            [candidate](const std::unique_ptr<FolderNode> &root) { return root.get() == candidate; });
        if (at == roots.end())
            continue;
        const auto position = at - roots.begin();
        // The node leaves the list before it is offered. Left in, it would be offered to itself,
        // and once another root had taken it the list would hold a null pointer.
        std::unique_ptr<FolderNode> moving = std::move(*at);
        roots.erase(at);
        bool taken = false;
        for (std::unique_ptr<FolderNode> &root : roots) {
            if (root->accept(moving)) {
                taken = true;
                break;
            }
        }
        // Nobody took it, so it goes back to the position it had, which keeps the remaining roots
        // in order of selection.
        if (!taken)
            roots.insert(roots.begin() + position, std::move(moving));
    }
    QList<QPersistentModelIndex> order;
    for (const std::unique_ptr<FolderNode> &root : roots)
        root->collect(order);
    roots.clear();

    // Each deletion waits for the one before it: a folder whose entries went first is empty
    // by its turn.
    for (const QPersistentModelIndex &folder : order) {
        if (folder.isValid())
            model->removeLater(folder, true);
    }
}

void ProjectView::ProjectViewPrivate::onAddUserFolder()
{
    qDebug() << "onAddUserFolder";
    const QModelIndex target = view->targetIndex();
    if (target.isValid())
        model->createFolder(target);
}

void ProjectView::ProjectViewPrivate::onAddUserSequence()
{
    const QModelIndex target = view->targetIndex();
    if (!target.isValid())
        return;
    // The new row comes once the service has made the sequence.
    model->createSequence(target, [this](const QModelIndex &row) {
        // The row can be invalid, in which case there is nothing to select or rename. Otherwise
        // the new row becomes current and its name opens for editing straight away.
        if (row.isValid()) {
            const QModelIndex shown = sortModel->mapFromSource(row);
            view->setCurrentIndex(shown);
            // The call is qualified because the three-argument edit of ProjectView hides the
            // one-argument slot of the base class.
            view->QAbstractItemView::edit(shown);
        }
        emit view->entryChosen(AssetEntry(model->entry(row).sequence, -1));
    });
}

void ProjectView::ProjectViewPrivate::onCopySequenceFromCurrentItem()
{
    const QModelIndex target = view->targetIndex();
    if (!target.isValid())
        return;
    const AssetEntry entry = model->entry(target);
    if (!entry.hasValidSequence())
        return;
    auto *data = new QMimeData;
    DragUtil::addIntListToMimeData(data, SequenceIdListType, {entry.sequence->db_id()});
    FormatBound::keepWithin(data);
    // The clipboard takes ownership of the data, so it must not be deleted or changed after this.
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void ProjectView::ProjectViewPrivate::onPasteSequenceFromClipBoard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return;
    const QList<int> ids = DragUtil::getIntListFromMimeData(data, SequenceIdListType);
    // Persistent, because the rows may move while the clones are being made. If setProject or
    // setProjects replaces the model in the meantime, the index turns invalid and no rows are
    // added.
    const QPersistentModelIndex target = view->targetIndex();
    if (ids.isEmpty() || !target.isValid() || pasteUnderWay)
        return;
    // The clones, and each one's project entries, are made and read on a background thread, in
    // the order of the clipboard; the rows follow under the target, unless it has gone.
    pasteUnderWay = true;
    view->setCursor(Qt::BusyCursor);
    using Clones = QList<QPair<int, QList<Qorm::ProjectEntryData>>>;
    // The thread gets nothing but the ids, by value, and leaves the view and the models to the
    // second function. A clone without a positive id is skipped and the others go on: for ids 7
    // and 9, where cloning 9 fails, the result holds one pair, for the clone of 7.
    Thread::runInBackground(
        this,
        [ids] {
            Clones clones;
            for (int id : ids) {
                const Qorm::SequenceData clone = QormAPI::cloneSequence(id);
                if (clone.sequenceID() > 0)
                    clones.append({clone.sequenceID(), QormAPI::getSequenceProjectEntries(clone.sequenceID())});
            }
            return clones;
        },
        [this, target](const Clones &clones) {
            // The flag and the cursor are reset before the target is tested. Returning first would
            // leave the view busy and refuse further pastes whenever the target had gone.
            pasteUnderWay = false;
            view->unsetCursor();
            if (!target.isValid())
                return;
            for (const auto &clone : clones)
                addSequenceToTarget(
                    target, Qorm::Sequence::getSequence(clone.first, Qorm::Asset::Asynchronous), clone.second);
        });
}

// Adds one row, makes it current and announces its sequence. As the new row becomes current,
// targetIndex can answer differently after the call; pasting several clones therefore passes the
// target it recorded at the start, so they land in the same place.
Qorm::SequencePtr ProjectView::ProjectViewPrivate::addSequenceToTarget(
    const QModelIndex &target, const Qorm::SequencePtr &sequence, const QList<Qorm::ProjectEntryData> &holders)
{
    if (!target.isValid())
        return Qorm::SequencePtr();
    const QModelIndex row = model->addSequence(target, sequence, holders);
    if (row.isValid())
        view->setCurrentIndex(sortModel->mapFromSource(row));
    const Qorm::SequencePtr added = model->entry(row).sequence;
    emit view->entryChosen(AssetEntry(added, -1));
    return added;
}

// Without a selection the job covers the one project shown and takes its name from the folder
// structure; with several projects, or none, nothing happens. With a selection the current row is
// used, named as displayed. A structure that yields no entries sends no signal.
void ProjectView::ProjectViewPrivate::onCreateRestoreJobFromCurrentItem()
{
    qDebug() << "onCreateRestoreJobFromCurrentItem";
    QString name;
    QModelIndex source;
    if (view->selectionModel()->selectedRows(0).isEmpty()) {
        const QList<Qorm::ProjectData> projects = model->projects();
        if (projects.size() != 1)
            return;
        source = model->projectIndex(projects.first());
    } else {
        const QModelIndex current = view->selectionModel()->currentIndex();
        if (!current.isValid())
            return;
        source = sortModel->mapToSource(current);
        name = current.data(Qt::DisplayRole).toString();
    }
    if (!source.isValid())
        return;
    const Qorm::Projects::FolderStructure structure = model->itemContents(source);
    if (name.isEmpty())
        name = structure.name;
    const Keb::KebRestoreEntryList entries = collectRestoreEntries(structure);
    if (!entries.isEmpty())
        emit view->createRestoreJob(name, entries);
}

Keb::KebRestoreEntryList ProjectView::ProjectViewPrivate::collectRestoreEntries(
    const Qorm::Projects::FolderStructure &structure) const
{
    return ProjectView::restoreEntries(structure);
}

// Works on every selected row, so it serves the menu for one row as well as the one for several. A
// row is expanded to the clips inside it, whether they lie there directly, in sub-folders or in
// sequences.
void ProjectView::ProjectViewPrivate::onDownloadProxy()
{
    qDebug() << "Download Proxy";
    QList<AssetEntry> entries;
    for (const QModelIndex &index : selectedSourceIndexes()) {
        for (const Keb::KebRestoreEntry &restore : collectRestoreEntries(model->itemContents(index))) {
            // restoreEntries passes on sequence entries whether or not they have a clip, so those
            // without one are dropped here.
            if (!restore.clip)
                continue;
            AssetEntry entry;
            entry.clip = restore.clip;
            entries << entry;
        }
    }
    if (entries.isEmpty())
        return;
    DownloadProxyDialog dialog;
    dialog.setEntries(entries);
    dialog.init();
    ModalCalls::orReal(modalCalls)->exec(&dialog);
}

// Images and files open the dialog at once. A clip first needs the log entries of its capture, so
// its dialog opens later, from the function that receives the result.
void ProjectView::ProjectViewPrivate::onExport()
{
    const QModelIndex target = view->targetIndex();
    if (!target.isValid() || exportUnderWay)
        return;
    const AssetEntry entry = model->entry(target);
    QList<Qorm::ClipData> clips;
    QList<Qorm::ImageEssenceData> images;
    QList<Qorm::FileLocationData> files;
    int captureId = 0;
    if (entry.clip) {
        clips << entry.clip->clipData();
        captureId = entry.clip->capture().captureID();
    } else if (entry.image) {
        images << entry.image->imageEssenceData();
    } else if (entry.file) {
        files << entry.file->fileLocationData();
    }
    // Both paths use this. The clip path runs it after onExport has returned, so it captures only
    // this object and receives the lists as arguments; a reference to the local lists would dangle
    // by then.
    const auto open = [this](const QList<AssetIO::ClipExport> &exports, const QList<Qorm::ImageEssenceData> &images,
                          const QList<Qorm::FileLocationData> &files) {
        MetaDataExportDialog dialog;
        dialog.setModalCalls(modalCalls);
        dialog.setClips(exports);
        dialog.setImages(images);
        dialog.setFiles(files);
        dialog.init();
        ModalCalls::orReal(modalCalls)->exec(&dialog);
    };
    if (!entry.clip) {
        open({}, images, files);
        return;
    }
    // The capture's log entries come from the metadata service, read on a background thread;
    // the view shows it is busy.
    exportUnderWay = true;
    view->setCursor(Qt::BusyCursor);
    // What the thread hands back. The text and the two flags after it are filled in only when
    // failed is set; otherwise logEntries holds the result, which may be empty.
    struct Read
    {
        QList<Qorm::LogEntryData> logEntries;
        bool failed = false;
        QString why;
        bool refused = false;
        bool answered = false;
    };
    const QString clipName = entry.clip->metaData().clipName();
    // Used in the warning about unread log entries: the name from the clip's metadata, or the
    // entry's own name when that is empty.
    const QString name = clipName.isEmpty() ? entry.name : clipName;
    Thread::runInBackground(
        this,
        [captureId] {
            Read read;
            // A clip without a valid capture id has nothing to read. The result then counts as a
            // success with no log entries, and the dialog opens.
            if (captureId < 1)
                return read;
            read.logEntries = QormAPI::getLogEntriesForCapture(captureId);
            // Asked on the thread that read.
            read.failed = QormAPI::lastRequestFailed();
            if (read.failed) {
                read.why = QormAPI::lastFailureText();
                read.refused = QormAPI::lastFailureWasRefusal();
                read.answered = QormAPI::lastFailureWasOtherAnswer();
            }
            return read;
        },
        [this, open, clips, name](const Read &read) {
            // Reset before the warning or the dialog is shown, since both paths below would
            // otherwise leave the view marked busy while the user reads them.
            exportUnderWay = false;
            view->unsetCursor();
            if (read.failed) {
                // An export without them would read as a clip without any.
                MetaDataExportDialog::warnLogEntriesUnread(
                    modalCalls, view, name, read.why, read.refused, read.answered);
                return;
            }
            QList<AssetIO::ClipExport> exports;
            for (const Qorm::ClipData &clip : clips)
                exports << AssetIO::ClipExport {clip, read.logEntries, {}};
            open(exports, {}, {});
        });
}

void ProjectView::ProjectViewPrivate::onActivateAutomationTemplate()
{
    qDebug() << "AutomationTemplateActivated" << sender();
    // sender() is set only while a signal is being delivered, so calling this slot directly does
    // nothing. The template name is the text that buildMenu gave the action.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QString name = action->text();
    qDebug() << "AutomationTemplateActivated" << name;
    const QList<AssetEntry> entries = view->selectedEntries();
    if (name.isEmpty() || entries.isEmpty())
        return;
    if (!SimpleAutomationService::instance()->triggerTemplate(name, entries, false))
        qWarning() << "failed to trigger template";
}

void ProjectView::ProjectViewPrivate::onExploreToClip()
{
    const QModelIndex target = view->targetIndex();
    if (target.isValid())
        AssetEntry::exploreTo(model->entry(target));
}

void ProjectView::ProjectViewPrivate::onOpenClip()
{
    const QModelIndex target = view->targetIndex();
    if (target.isValid())
        AssetEntry::open(model->entry(target));
}

void ProjectView::ProjectViewPrivate::onAddSharedResource()
{
    const QModelIndex target = view->targetIndex();
    if (!target.isValid())
        return;
    Qorm::SharedResourceData resource;
    resource.setName(QStringLiteral("This is a shared resource"));
    if (!QormAPI::client()->createSharedResource(resource))
        return;
    const QModelIndex row = model->addSharedResource(target, resource);
    if (row.isValid())
        view->setCurrentIndex(sortModel->mapFromSource(row));
}

void ProjectView::ProjectViewPrivate::onGenerateSequenceAAF()
{
    const QModelIndex target = view->targetIndex();
    if (!target.isValid())
        return;
    const AssetEntry entry = model->entry(target);
    if (!entry.hasValidSequence())
        return;
    // The service makes the file; nothing here waits for it.
    const int id = entry.sequence->db_id();
    // Only the id goes to the thread, copied out beforehand, so the thread does not touch the
    // entry or the model.
    Thread::runInBackground(
        this, [id] { return QormAPI::client()->createSequenceAAF(id); }, [](bool) {});
}

void ProjectView::ProjectViewPrivate::onGenerateMulticamSequenceAAF()
{
    const QModelIndex target = view->targetIndex();
    if (!target.isValid())
        return;
    const AssetEntry entry = model->entry(target);
    if (!entry.hasValidSequence())
        return;
    // The service makes the file; nothing here waits for it.
    const int id = entry.sequence->db_id();
    Thread::runInBackground(
        this, [id] { return QormAPI::client()->createMulticamSequenceAAF(id); }, [](bool) {});
}

// Creating d already gives the view a model, and the header settings below depend on that, because
// a resize mode can be set only for a section that exists.
ProjectView::ProjectView(QWidget *parent)
    : QTreeView(parent)
    , d(new ProjectViewPrivate(this))
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // In this mode Qt's own startDrag clears the source items after a move, so this setting and
    // the startDrag override below belong together.
    setDragDropOverwriteMode(true);
    setDropIndicatorShown(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Columns 1 to 4 fit their contents while column 0 takes the remaining width. The loop expects
    // the model to have at least five columns.
    for (int section = 1; section < 5; ++section)
        header()->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QAbstractItemView::activated, d, &ProjectViewPrivate::onItemActivated);
    connect(this, &QWidget::customContextMenuRequested, d, &ProjectViewPrivate::onCustomContextMenuRequested);
    setProject(Qorm::ProjectData());
}

// d is a child object and is deleted by the base class destructor, after this body, so its models
// still exist while they are being detached.
ProjectView::~ProjectView()
{
    // The models go before the view's own teardown reads them.
    setModel(nullptr);
}

// Shows the contents of one project as the top level of the tree. An invalid project empties the
// view.
void ProjectView::setProject(const Qorm::ProjectData &project)
{
    if (!project.isValid()) {
        d->resetModels({});
        return;
    }
    d->resetModels({project});
    const QModelIndex row = d->model->projectIndex(project);
    if (!row.isValid())
        return;
    // The contents follow from a background read.
    if (d->model->canFetchMore(row))
        d->model->fetchMore(row);
    const QModelIndex shown = d->sortModel->mapFromSource(row);
    if (!shown.isValid())
        return;
    // The project becomes the root and so has no row of its own to select. That is why targetIndex
    // falls back to the project when it is the only one.
    setRootIndex(shown);
    expand(shown);
}

// Here each project gets a row of its own: setting the new model resets the view's root index, so
// a root left by setProject does not persist.
void ProjectView::setProjects(const QList<Qorm::ProjectData> &projects)
{
    d->resetModels(projects);
}

void ProjectView::addProject(const Qorm::ProjectData &project)
{
    d->model->addProject(project);
}

void ProjectView::removeProject(const Qorm::ProjectData &project)
{
    d->model->removeProject(project);
}

void ProjectView::updateProject(const Qorm::ProjectData &project)
{
    d->model->updateProject(project);
}

// Leaves the selection as it is when the entry has no valid sequence, is not found, or is hidden
// by the filter.
void ProjectView::highlightEntry(const AssetEntry &entry)
{
    if (!entry.hasValidSequence())
        return;
    const QModelIndex row = d->model->findEntry(entry);
    if (!row.isValid())
        return;
    const QModelIndex shown = d->sortModel->mapFromSource(row);
    if (!shown.isValid())
        return;
    selectionModel()->clearSelection();
    // Rows extends the selection to the whole row; without it selectedRows would not report the
    // row, and the menus and slots would not see it as selected.
    selectionModel()->select(shown, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ProjectView::setFilter(const QString &text, bool sequences, bool clips, bool files)
{
    d->sortModel->setFilter(text, sequences, clips, files);
}

QList<AssetEntry> ProjectView::selectedEntries() const
{
    QList<AssetEntry> entries;
    for (const QModelIndex &index : d->selectedSourceIndexes())
        entries << d->model->entry(index);
    return entries;
}

// The pointer is good only until the next setProject or setProjects, which delete this model; the
// same goes for sortModel.
ProjectModel *ProjectView::projectModel() const
{
    return d->model;
}

ProjectSortModel *ProjectView::sortModel() const
{
    return d->sortModel;
}

// Gives the source index that single-target actions work on: the current row when exactly one row
// is selected, otherwise the project if the model holds just one. With several projects and no
// single selection the result is invalid, so callers have to test it.
QModelIndex ProjectView::targetIndex() const
{
    if (selectionModel() && selectionModel()->selectedRows(0).size() == 1 && selectionModel()->currentIndex().isValid())
        return d->sortModel->mapToSource(selectionModel()->currentIndex());
    const QList<Qorm::ProjectData> projects = d->model->projects();
    if (projects.size() == 1)
        return d->model->projectIndex(projects.first());
    return QModelIndex();
}

// Flattens a folder and everything below it, sub-folders first. A folder with one clip of its own
// and a sub-folder holding a sequence of two entries gives three results: the two sequence
// entries, then the clip.
Keb::KebRestoreEntryList ProjectView::restoreEntries(const Qorm::Projects::FolderStructure &structure)
{
    Keb::KebRestoreEntryList entries;
    for (const Qorm::Projects::FolderStructure &folder : structure.subFolders)
        entries << restoreEntries(folder);
    for (const Qorm::Projects::FolderStructureItem &item : structure.items) {
        // A sequence is expanded into its parts, each with its own start and end, so a clip used
        // three times appears three times. An item with both a sequence and a clip counts as a
        // sequence, and one with neither adds nothing.
        if (item.sequence) {
            for (const Qorm::SequenceEntry &entry : item.sequence->entries())
                entries << Keb::KebRestoreEntry {entry.clip(), entry.start(), entry.end(), entry.name()};
        } else if (item.clip) {
            entries << Keb::KebRestoreEntry {item.clip, item.in, item.out, QString()};
        }
    }
    return entries;
}

QMenu *ProjectView::contextMenu(const QPoint &pos)
{
    QMenu *menu = d->buildMenu(pos);
    // Detaching the menu from the view makes the caller its owner, who has to delete it. The
    // window flags are passed again because changing the parent would otherwise reset them and the
    // menu would no longer be a popup.
    if (menu)
        menu->setParent(nullptr, menu->windowFlags());
    return menu;
}

void ProjectView::setModalCalls(ModalCalls *calls)
{
    d->modalCalls = calls;
}

// An empty function switches back to asking the server.
void ProjectView::setFeatureCheck(std::function<bool(Qorm::Feature)> check)
{
    d->featureCheck = std::move(check);
}

// Divides a double click between two uses: on the icon it opens the entry, elsewhere it starts
// editing as usual. Other triggers go straight to the base class, including the programmatic edit
// of a new sequence, which arrives without an event.
bool ProjectView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (trigger == QAbstractItemView::DoubleClicked && event && index.isValid()) {
        const QVariant hint = model()->data(index, Qt::SizeHintRole);
        const QSize size = hint.canConvert<QSize>() ? hint.toSize() : QSize(-1, -1);
        // The icon is taken to fill the size hint from the top left corner of the cell. With a
        // hint of 24 by 24 and a cell at (0, 48), a double click at (10, 60) opens the entry and
        // one at (40, 60) goes on to editing.
        const QRect icon(visualRect(index).topLeft(), size);
        const QPoint position = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        if (icon.contains(position)) {
            d->onItemActivated(index);
            // Returning true tells Qt that the double click was used. Otherwise it could also emit
            // activated, and onItemActivated would run a second time.
            return true;
        }
    }
    return QTreeView::edit(index, trigger, event);
}

// The model moves dragged rows itself when they are dropped. Qt's own drag would then clear the
// source rows of a move (here: renames to nothing and lock toggles on the service), so the drag
// ends with the drop.
void ProjectView::startDrag(Qt::DropActions supportedActions)
{
    QModelIndexList indexes;
    // Selected cells that may not be dragged are left out, and the rest still go; without a
    // draggable one no drag starts.
    for (const QModelIndex &index : selectedIndexes()) {
        if (index.flags() & Qt::ItemIsDragEnabled)
            indexes.append(index);
    }
    if (indexes.isEmpty())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag owns the data from here on.
    drag->setMimeData(data);
    const QVariant decoration = indexes.first().data(Qt::DecorationRole);
    // The decoration may be a pixmap or an icon. An icon is drawn at 32 by 32, and when neither
    // gives a picture the drag starts without one.
    QPixmap pixmap = decoration.value<QPixmap>();
    if (pixmap.isNull())
        pixmap = decoration.value<QIcon>().pixmap(QSize(32, 32));
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    drag->exec(supportedActions, defaultDropAction());
}

#include "ProjectView.moc"
