/*
 * Builds delete records from asset rows and works them off one at a time, in a short
 * confirm-and-run dialog and in a larger one where the parts are ticked in a tree. In both, onOK
 * sets up the progress bar and posts onDoNext, which takes the next record off pending and gives
 * it to runRecord; the outcome comes back on the GUI thread and posts onDoNext again until pending
 * is empty. Cancel empties pending but lets the record in hand finish. The larger dialog waits for
 * a gathering before it shows its tree and starts a new one after a run.
 */
#include "ui/assetdelete/DeleteDialogs.h"

#include "LibraryLogging.h"
#include "ui/assetdelete/AssetDeleteModel.h"
#include "ui/modal/ModalCalls.h"
#include "util/translations/CountText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent>

DeleteRunner defaultDeleteRunner()
{
    // Captured by value, so the worker thread works with this copy and does not ask the sessions
    // itself.
    const DeleteServices services = defaultDeleteServices();
    return [services](const AssetDeleteConfig &config) { return doDelete(config, services); };
}

namespace {

// Online files come first: they go before every other part.
QStringList deletedParts(const DeleteOutcome &outcome)
{
    QStringList parts;
    if (outcome.onlineFiles > 0) {
        //: %n is the number of online files deleted (1 or more)
        parts << Util::countText("AssetDelete", "%n online file", QT_TRANSLATE_N_NOOP("AssetDelete", "%n online files"),
            outcome.onlineFiles);
    }
    // The table gives the order of the words in the report, whatever order the actions were
    // carried out in.
    for (const DeletedPartName &name : deletedPartNames()) {
        if (outcome.actions.contains(QLatin1String(name.action)))
            parts << QCoreApplication::translate("AssetDelete", name.words);
    }
    return parts;
}

} // namespace

// A record "A" with 2 online files gone and one error gives the line "A: deleted 2 online files",
// then the error indented by two spaces. A record can thus show both what went and what failed;
// with no parts it reads "A: nothing deleted".
QString deleteRunReport(const QList<QPair<QString, DeleteOutcome>> &outcomes)
{
    QStringList lines;
    for (const auto &outcome : outcomes) {
        const QStringList parts = deletedParts(outcome.second);
        const QString done = parts.isEmpty()
            ? QCoreApplication::translate("AssetDelete", "nothing deleted")
            : QCoreApplication::translate("AssetDelete", "deleted %1").arg(parts.join(QStringLiteral(", ")));
        // Both values go in with one arg() call, so a "%2" inside an asset name is not taken for a
        // placeholder.
        lines << QStringLiteral("%1: %2").arg(outcome.first, done);
        for (const QString &error : outcome.second.errors)
            lines << QStringLiteral("  ") + error;
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

QString runName(const AssetDeleteConfig &config)
{
    return config.entry.getName();
}

// One outcome without ok is enough; an empty list counts as no failure.
bool anyFailed(const QList<QPair<QString, DeleteOutcome>> &outcomes)
{
    for (const auto &outcome : outcomes) {
        if (!outcome.second.ok)
            return true;
    }
    return false;
}

// Runs one record on a worker thread and hands its outcome to done on the receiver's thread. The
// worker holds copies: a receiver destroyed meanwhile drops the outcome.
void runRecord(QObject *receiver, const DeleteRunner &runner, const AssetDeleteConfig &config,
    const std::function<void(const DeleteOutcome &)> &done)
{
    // The watcher is a child of the receiver and the receiver is the connection's context, so done
    // is not called once the receiver is gone.
    auto *watcher = new QFutureWatcher<DeleteOutcome>(receiver);
    QObject::connect(watcher, &QFutureWatcher<DeleteOutcome>::finished, receiver, [watcher, done] {
        // Deletion waits for the event loop, so result() on the next line still has a living
        // watcher.
        watcher->deleteLater();
        done(watcher->result());
    });
    // Set after the connection is made, so that a record that ends at once still reports finished.
    watcher->setFuture(QtConcurrent::run([runner, config] { return runner(config); }));
}

QPushButton *button(QWidget *parent, const char *name)
{
    auto *push = new QPushButton(parent);
    push->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take over Enter; off, Enter stays with the button given setDefault(true).
    push->setAutoDefault(false);
    return push;
}

} // namespace

// The widgets and the run state of the quick dialog. It is a QObject child of the dialog, which
// makes it the context for the timers and for the watcher of runRecord: all of them end with the
// dialog.
class QuickDeleteDialog::QuickDeleteDialogPrivate : public QObject
{
public:
    explicit QuickDeleteDialogPrivate(QuickDeleteDialog *dialog)
        : QObject(dialog)
        , q(dialog)
    {
        if (q->objectName().isEmpty())
            q->setObjectName(QStringLiteral("quick_delete_dialog"));
        q->resize(440, 230);
        q->setWindowTitle(text("Delete Assets"));
        q->setProperty("qorm-custom-dialog", QStringLiteral("light"));
        auto *layout = new QVBoxLayout(q);
        layout->setObjectName(QStringLiteral("verticalLayout"));
        title = new QLabel(text("Confirm Deletion"), q);
        title->setObjectName(QStringLiteral("title"));
        QFont font = title->font();
        font.setPointSize(16);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        layout->addWidget(title);
        summary = new QLabel(text("TextLabel"), q);
        summary->setObjectName(QStringLiteral("label_summaary"));
        summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        summary->setWordWrap(true);
        // Asset names and error texts are shown as they are: a "<" is not read as markup, and the
        // report keeps its line breaks.
        summary->setTextFormat(Qt::PlainText);
        summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        layout->addWidget(summary);
        auto *progressRow = new QHBoxLayout;
        progressRow->setObjectName(QStringLiteral("horizontalLayout_2"));
        // Holds the row 40 pixels high while the bar is hidden, so the layout does not jump when a
        // run shows it.
        progressRow->addItem(new QSpacerItem(0, 40));
        progress = new QProgressBar(q);
        progress->setObjectName(QStringLiteral("progressBar"));
        progress->setMinimumHeight(20);
        progressRow->addWidget(progress);
        layout->addLayout(progressRow);
        auto *buttons = new QHBoxLayout;
        buttons->setObjectName(QStringLiteral("horizontalLayout"));
        buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        ok = button(q, "ok_button");
        ok->setDefault(true);
        cancel = button(q, "cancel_button");
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);

        connect(ok, &QPushButton::clicked, this, &QuickDeleteDialogPrivate::onOK);
        connect(cancel, &QPushButton::clicked, this, &QuickDeleteDialogPrivate::onCancel);
        progress->hide();
        // The class has no Q_OBJECT, so tr() looks these words up in the context "QObject", while
        // text() uses the context of the dialog.
        ok->setText(tr("Delete"));
        cancel->setText(tr("Cancel"));
    }

    static QString text(const char *source) { return QCoreApplication::translate("quick_delete_dialog", source); }

    // Starts the run. The records were fixed by setAssetsToDelete and are not built again here.
    void onOK()
    {
        qDebug() << "OK";
        // With nothing to delete the other button turns to "Done" and its next press closes the
        // dialog.
        if (pending.isEmpty()) {
            cancel->setText(tr("Done"));
            return;
        }
        // Made at the first press and kept. This slot runs on the GUI thread, as
        // defaultDeleteRunner needs.
        if (!runner)
            runner = defaultDeleteRunner();
        // Stays off for the rest of the dialog's life, so a run is started once.
        ok->setEnabled(false);
        cancel->setEnabled(true);
        cancel->setText(tr("Cancel"));
        progress->setRange(0, int(pending.size()));
        progress->setValue(0);
        progress->show();
        // From here on Cancel stops the run instead of closing the dialog with its records still
        // pending.
        started = true;
        // The steps go through the event loop rather than calling each other, so clicks on Cancel
        // are handled between records.
        QTimer::singleShot(0, this, &QuickDeleteDialogPrivate::onDoNext);
    }

    // Closes the dialog before a run and after its end; during a run it drops the records not yet
    // begun. With 5 records and a press during the second, 3 are dropped and the report has 2
    // entries.
    void onCancel()
    {
        qDebug() << "Cancel";
        // A record being deleted is finished first; the dialog closes from the end state.
        if ((pending.isEmpty() && !running) || !started) {
            // The dialog's result is Accepted here too, even when nothing was deleted.
            q->accept();
            return;
        }
        pending.clear();
        // While a record runs, its completion posts onDoNext; between records nobody else is sure
        // to reach the end state, so it is posted here.
        if (!running)
            QTimer::singleShot(0, this, &QuickDeleteDialogPrivate::onDoNext);
    }

    void onDoNext()
    {
        // Keeps the run to one record at a time, even when two calls were posted.
        if (running)
            return;
        if (!pending.isEmpty()) {
            // Taken off before it runs, so pending holds the records not yet begun, and an empty
            // list alone does not mean that the run is over.
            const AssetDeleteConfig config = pending.takeFirst();
            running = true;
            // The name is copied into the callback because config is gone by the time the outcome
            // arrives.
            runRecord(this, runner, config, [this, name = runName(config)](const DeleteOutcome &outcome) {
                running = false;
                outcomes.append({name, outcome});
                progress->setValue(progress->value() + 1);
                QTimer::singleShot(0, this, &QuickDeleteDialogPrivate::onDoNext);
            });
            return;
        }
        // The end state, reached when the records are used up or were dropped by Cancel.
        ok->setEnabled(false);
        cancel->setEnabled(true);
        cancel->setText(tr("Done"));
        progress->hide();
        // Empty when the run was stopped before its first record; the summary then keeps its text.
        if (!outcomes.isEmpty())
            summary->setText(deleteRunReport(outcomes));
    }

    QuickDeleteDialog *q;
    QLabel *title = nullptr;
    QLabel *summary = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QList<AssetDeleteConfig> pending;
    // Tells a filled list that waits for "Delete" from one being worked off.
    bool started = false;
    // True from handing a record to the worker until its outcome is back; read and written on the
    // GUI thread, so it needs no lock.
    bool running = false;
    DeleteRunner runner;
    QList<QPair<QString, DeleteOutcome>> outcomes;
};

QuickDeleteDialog::QuickDeleteDialog(QWidget *parent)
    : QDialog(parent)
    , d(new QuickDeleteDialogPrivate(this))
{
}

// Nothing to free: d is a child object of the dialog and is deleted with it.
QuickDeleteDialog::~QuickDeleteDialog() = default;

// The message is made from the very records that will run, so what the user reads and what is
// deleted come from one list. Meant to be called before "Delete" is pressed: the state of a run is
// not reset.
void QuickDeleteDialog::setAssetsToDelete(const QList<AssetEntry> &entries, DeleteFlag flag)
{
    d->pending = generateClipsToDeleteList(entries, flag);
    d->summary->setText(generateDeleteMessage(d->pending));
    d->progress->setRange(0, int(d->pending.size()));
}

// Copied for each record as it starts, so a runner set during a run counts from the next record
// on.
void QuickDeleteDialog::setDeleteRunner(const DeleteRunner &runner)
{
    d->runner = runner;
}

// The widgets and the run state of the tree dialog. Unlike the quick dialog it has no started
// flag: here a filled pending list by itself means that a run is under way, so the list must be
// emptied wherever a run is given up.
class AssetDeleteDialog::AssetDeleteDialogPrivate : public QObject
{
public:
    explicit AssetDeleteDialogPrivate(AssetDeleteDialog *dialog)
        : QObject(dialog)
        , q(dialog)
        , group(new QButtonGroup(this))
        , loader(new DeleteGatherLoader(this))
    {
        if (q->objectName().isEmpty())
            q->setObjectName(QStringLiteral("advanced_delete_dialog"));
        q->resize(660, 720);
        q->setWindowTitle(text("Delete Assets"));
        q->setProperty("qorm-custom-dialog", QStringLiteral("light"));
        auto *layout = new QVBoxLayout(q);
        layout->setObjectName(QStringLiteral("verticalLayout"));
        auto *arrangements = new QHBoxLayout;
        arrangements->setObjectName(QStringLiteral("horizontalLayout_3"));
        typeButton = button(q, "type_button");
        typeButton->setText(text("Type"));
        locationButton = button(q, "location_button");
        locationButton->setText(text("Location"));
        nleButton = button(q, "NLE_button");
        nleButton->setText(text("NLE"));
        clipButton = button(q, "clip_button");
        clipButton->setText(text("Clip"));
        for (QPushButton *push : {typeButton, locationButton, nleButton, clipButton})
            arrangements->addWidget(push);
        layout->addLayout(arrangements);
        selectAll = new QCheckBox(q);
        selectAll->setObjectName(QStringLiteral("selectAll_checkBox"));
        selectAll->setAccessibleName(text("Tick all"));
        layout->addWidget(selectAll);
        tree = new QTreeView(q);
        tree->setObjectName(QStringLiteral("treeView"));
        tree->setAccessibleName(text("What to delete"));
        layout->addWidget(tree);
        auto *progressRow = new QHBoxLayout;
        progressRow->setObjectName(QStringLiteral("horizontalLayout_2"));
        progress = new QProgressBar(q);
        progress->setObjectName(QStringLiteral("progressBar"));
        progress->setMinimumHeight(20);
        progressRow->addWidget(progress);
        progressRow->addItem(new QSpacerItem(20, 20));
        layout->addLayout(progressRow);
        auto *buttons = new QHBoxLayout;
        buttons->setObjectName(QStringLiteral("horizontalLayout"));
        buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        ok = button(q, "ok_button");
        ok->setText(text("Delete"));
        ok->setDefault(true);
        cancel = button(q, "cancel_button");
        cancel->setText(text("Cancel"));
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);

        progress->hide();
        tree->header()->setSectionsMovable(true);
        // The check-all box sits on the header's top-left corner.
        layout->removeWidget(selectAll);
        selectAll->setParent(tree->header());
        selectAll->move(0, 0);
        // Moving a widget to another parent hides it, so it has to be shown again.
        selectAll->show();
        connect(selectAll, &QCheckBox::stateChanged, this, &AssetDeleteDialogPrivate::onCheckAll);
        connect(ok, &QPushButton::clicked, this, &AssetDeleteDialogPrivate::onOK);
        connect(cancel, &QPushButton::clicked, this, &AssetDeleteDialogPrivate::onCancel);
        for (QPushButton *push : {typeButton, locationButton, nleButton, clipButton})
            push->setCheckable(true);
        group->setExclusive(true);
        // The button ids are the DeleteView values, so the id of a clicked button is the
        // arrangement to show.
        group->addButton(locationButton, LocationView);
        group->addButton(clipButton, ClipView);
        group->addButton(typeButton, TypeView);
        group->addButton(nleButton, NLEView);
        connect(
            group, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &AssetDeleteDialogPrivate::onGroupClicked);
        connect(loader, &DeleteGatherLoader::finished, this, &AssetDeleteDialogPrivate::onGathered);
    }

    static QString text(const char *source) { return QCoreApplication::translate("advanced_delete_dialog", source); }

    // What can be deleted is read off the GUI thread; until it comes the tree is empty and
    // "Delete" waits.
    void gather()
    {
        // The model goes before the new gathering starts, so nobody can tick parts that may
        // already be deleted.
        delete model;
        model = nullptr;
        tree->setModel(nullptr);
        gathering = DeleteGathering();
        ok->setEnabled(false);
        // A range of 0 to 0 turns the bar into a busy indicator, as the length of a gathering is
        // not known.
        progress->setRange(0, 0);
        progress->show();
        loader->start(entries);
    }

    // Shows the arrangement held in view, which may have been changed by a click while the
    // gathering was under way.
    void onGathered(const DeleteGathering &gathered)
    {
        gathering = gathered;
        gathered_ = true;
        progress->hide();
        ok->setEnabled(true);
        onGroupClicked(view);
    }

    // Builds a new tree from the gathering already held, so changing the arrangement reads nothing
    // from a server. Ticks made in the old tree go with its model. Before the first gathering
    // arrives, only the choice is remembered.
    void onGroupClicked(int arrangement)
    {
        view = arrangement;
        delete model;
        model = nullptr;
        if (gathered_) {
            model = new AssetDeleteModel(gathering, DeleteView(arrangement), flags, this);
            tree->setModel(model);
            // The header has its sections once the model is set, so the widths must come after
            // setModel.
            tree->header()->resizeSection(0, 400);
            tree->header()->resizeSection(1, 80);
            tree->header()->resizeSection(2, 60);
        }
        // Marks the button when the call came from code rather than a click. setChecked does not
        // emit buttonClicked, so this does not call back into the method. An id with no button is
        // passed over.
        if (QAbstractButton *pressed = group->button(arrangement))
            pressed->setChecked(true);
    }

    // Without a model there is nothing to tick, and a partial state names no single value to give
    // the rows.
    void onCheckAll(int state)
    {
        if (!model || state == Qt::PartiallyChecked)
            return;
        model->checkAll(state == Qt::Checked);
    }

    void onOK()
    {
        qDebug() << "OK";
        // Read from the ticks at the moment of the press; without a model, as during a gathering,
        // the list is empty and nothing happens.
        pending = model ? model->deleteConfig() : QList<AssetDeleteConfig>();
        if (pending.isEmpty())
            return;
        ModalCalls::MessageBox box;
        box.icon = QMessageBox::Question;
        box.title = QCoreApplication::translate("QObject", "Delete");
        box.text = generateDeleteMessage(pending);
        box.buttons = QMessageBox::Yes | QMessageBox::Cancel;
        if (ModalCalls::orReal(calls)->messageBox(box) != QMessageBox::Yes) {
            // Left filled, the list would make onCancel take the refused question for a run under
            // way.
            pending.clear();
            return;
        }
        if (!runner)
            runner = defaultDeleteRunner();
        ok->setEnabled(false);
        cancel->setEnabled(true);
        cancel->setText(tr("Cancel"));
        progress->setRange(0, int(pending.size()));
        progress->setValue(0);
        progress->show();
        outcomes.clear();
        QTimer::singleShot(0, this, &AssetDeleteDialogPrivate::onDoNext);
    }

    // Closes the dialog when no run is under way, during a gathering too; otherwise it drops the
    // records not yet begun.
    void onCancel()
    {
        qDebug() << "Cancel";
        if (pending.isEmpty() && !running) {
            q->accept();
            return;
        }
        // The record being deleted is finished first.
        pending.clear();
        if (!running)
            onDoNext();
    }

    void onDoNext()
    {
        if (running)
            return;
        if (!pending.isEmpty()) {
            // The bar moves as a record starts, not as it ends: with 3 records it shows 1 of 3
            // while the first is being deleted.
            progress->setValue(progress->value() + 1);
            const AssetDeleteConfig config = pending.takeFirst();
            running = true;
            runRecord(this, runner, config, [this, name = runName(config)](const DeleteOutcome &outcome) {
                running = false;
                outcomes.append({name, outcome});
                QTimer::singleShot(0, this, &AssetDeleteDialogPrivate::onDoNext);
            });
            return;
        }
        cancel->setEnabled(true);
        cancel->setText(tr("Done"));
        progress->hide();
        // Stopped before the first record: nothing went, so the tree still holds and is kept with
        // its ticks.
        if (outcomes.isEmpty()) {
            ok->setEnabled(true);
            return;
        }
        // Taken out before the box opens, so a call of onDoNext that comes while it is open does
        // not report the same run twice.
        const QList<QPair<QString, DeleteOutcome>> done = outcomes;
        outcomes.clear();
        // The box appears only after a failure, but then lists the records that succeeded as well.
        // After a clean run the parts missing from the new tree are the only sign.
        if (anyFailed(done)) {
            ModalCalls::MessageBox box;
            box.icon = QMessageBox::Warning;
            box.title = QCoreApplication::translate("QObject", "Delete");
            box.text = deleteRunReport(done);
            ModalCalls::orReal(calls)->messageBox(box);
        }
        // What went is no longer there: the tree is gathered again.
        gather();
        cancel->setText(tr("Done"));
    }

    AssetDeleteDialog *q;
    QPushButton *typeButton = nullptr;
    QPushButton *locationButton = nullptr;
    QPushButton *nleButton = nullptr;
    QPushButton *clipButton = nullptr;
    QCheckBox *selectAll = nullptr;
    QTreeView *tree = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    AssetDeleteModel *model = nullptr;
    QButtonGroup *group;
    DeleteGatherLoader *loader;
    QList<AssetDeleteConfig> pending;
    QList<AssetEntry> entries;
    DeleteFlags flags = DeleteAllFlag;
    // An int because it serves both as button id and as DeleteView value.
    int view = ClipView;
    // Kept after the tree is built, so that another arrangement can be made from it.
    DeleteGathering gathering;
    bool gathered_ = false;
    bool running = false;
    DeleteRunner runner;
    // Not owned; whoever sets it must keep it alive as long as the dialog may open a box.
    ModalCalls *calls = nullptr;
    QList<QPair<QString, DeleteOutcome>> outcomes;
};

AssetDeleteDialog::AssetDeleteDialog(QWidget *parent)
    : QDialog(parent)
    , d(new AssetDeleteDialogPrivate(this))
{
}

AssetDeleteDialog::~AssetDeleteDialog() = default;

void AssetDeleteDialog::setAssets(const QList<AssetEntry> &entries, DeleteView view, DeleteFlags flags)
{
    d->entries = entries;
    d->flags = flags;
    d->view = view;
    // Must be false before onGroupClicked, which would otherwise build a tree of the earlier
    // assets. That call then just removes the old model and marks the button.
    d->gathered_ = false;
    d->onGroupClicked(view);
    d->gather();
}

void AssetDeleteDialog::setDeleteRunner(const DeleteRunner &runner)
{
    d->runner = runner;
}

void AssetDeleteDialog::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

// Used when a gathering starts, so it has to be set before setAssets to count for the first one.
void AssetDeleteDialog::setGatherContextMaker(const DeleteGatherLoader::ContextMaker &maker)
{
    d->loader->setContextMaker(maker);
}
