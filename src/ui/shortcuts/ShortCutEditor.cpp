/*
 * Lays the tree of commands beside the selector and keeps both on the same command of one sandbox.
 * A change of the tree's current item puts the item's id into currentId and hands it to the
 * selector. When the sandbox reports a change, the model rebuilds itself, and onModelReset makes
 * the item with the remembered id current again, which refreshes the selector along the same path.
 * initialize has to run first: until then the tree has no model and a reset to the defaults does
 * nothing.
 */
#include "ui/shortcuts/ShortCutEditor.h"
#include "ui/shortcuts/ShortCutSelector.h"
#include "ui/shortcuts/ShortCutTreeModel.h"
#include "ui/shortcuts/ShortCutsSandbox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>
#include <QVBoxLayout>

class ShortCutEditor::ShortCutEditorPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ShortCutEditorPrivate(ShortCutEditor *owner);

    ShortCutEditor *q;
    QTreeView *treeView = nullptr;
    ShortCutSelector *selector = nullptr;
    ShortCutTreeModel *model = nullptr;
    // Outlives a model reset: Qt clears a selection model on reset without emitting
    // currentChanged, so itemSelected does not run and the id is still there for onModelReset.
    QString currentId;
    QPointer<ShortCutsSandbox> sandbox;

public slots:
    void resetDefaults();
    void tableSelectionChanged(const QModelIndex &current, const QModelIndex &previous);
    void itemSelected(const QModelIndex &index);
    void initialize(ShortCutsSandbox *sandbox, QormToolbar *toolbar);
    void onModelReset();
};

ShortCutEditor::ShortCutEditorPrivate::ShortCutEditorPrivate(ShortCutEditor *owner)
    : QObject(owner)
    , q(owner)
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("ShortCutEditor"));
    q->resize(514, 350);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    q->setSizePolicy(policy);

    auto *verticalLayout = new QVBoxLayout(q);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(4);
    verticalLayout->addLayout(horizontalLayout);

    treeView = new QTreeView(q);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    treeView->setProperty("qorm-frame", QStringLiteral("sunken"));
    treeView->setAccessibleName(ShortCutEditor::tr("Commands"));
    horizontalLayout->addWidget(treeView);

    selector = new ShortCutSelector(q);
    selector->setObjectName(QStringLiteral("selector"));
    selector->setSizePolicy(policy);
    horizontalLayout->addWidget(selector);

    model = new ShortCutTreeModel(this);
}

void ShortCutEditor::ShortCutEditorPrivate::initialize(ShortCutsSandbox *newSandbox, QormToolbar *toolbar)
{
    sandbox = newSandbox;
    selector->setShortCutModel(model);
    // The selector needs the sandbox before an item becomes current, because setCurrentShortCut
    // reads the command's record from it.
    selector->setShortCuts(newSandbox);
    selector->setToolbar(toolbar);
    model->setShortCuts(newSandbox);

    treeView->setModel(model);
    treeView->header()->hide();
    treeView->expandAll();
    treeView->show();

    // The selection model exists only once the view has its model, so this connection must come
    // after setModel. The unique connections keep a second initialize from running the slots
    // twice.
    connect(treeView->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
        SLOT(tableSelectionChanged(QModelIndex, QModelIndex)), Qt::UniqueConnection);
    // The view connected itself to modelReset in setModel, so it has already dropped its old items
    // when this slot expands and selects.
    connect(model, SIGNAL(modelReset()), this, SLOT(onModelReset()), Qt::UniqueConnection);

    // Invalid when the tree is empty or its first top-level item has no children; then nothing is
    // made current.
    const QModelIndex first = model->index(0, 0, model->index(0, 0));
    if (first.isValid())
        treeView->setCurrentIndex(first);
}

void ShortCutEditor::ShortCutEditorPrivate::tableSelectionChanged(const QModelIndex &current, const QModelIndex &)
{
    itemSelected(current);
}

void ShortCutEditor::ShortCutEditorPrivate::itemSelected(const QModelIndex &index)
{
    currentId.clear();
    if (!index.isValid())
        return;
    currentId = model->data(index, Qt::UserRole).toString();
    selector->setCurrentShortCut(currentId);
}

// A reset leaves the view without a current item: the same command becomes current again,
// and the selector shows it with the change just made.
void ShortCutEditor::ShortCutEditorPrivate::onModelReset()
{
    treeView->expandAll();
    treeView->setCurrentIndex(model->indexFromId(currentId));
}

void ShortCutEditor::ShortCutEditorPrivate::resetDefaults()
{
    if (!sandbox)
        return;
    for (ShortCut &record : sandbox->getShortCutMap()) {
        record.onToolbar = false;
        record.setCurrentKeySeqs(record.defaultKeySeqs());
    }
    // Editing the records sends no signal, so the model is given the sandbox again: it rebuilds
    // the tree, and its reset brings the selector up to date.
    model->setShortCuts(sandbox);
}

// The page

ShortCutEditor::ShortCutEditor(QWidget *parent)
    : QWidget(parent)
    , d(new ShortCutEditorPrivate(this))
{
}

ShortCutEditor::~ShortCutEditor() = default;

void ShortCutEditor::initialize(ShortCutsSandbox *sandbox, QormToolbar *toolbar)
{
    d->initialize(sandbox, toolbar);
}

void ShortCutEditor::setModalCalls(ModalCalls *calls)
{
    d->selector->setModalCalls(calls);
}

void ShortCutEditor::reset()
{
    d->resetDefaults();
}

#include "ShortCutEditor.moc"
