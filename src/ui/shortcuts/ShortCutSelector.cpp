/*
 * Edits the keys and the toolbar mark of one command, addressed by currentId, in a sandbox. The
 * record is not cached: an edit reads it from the sandbox, changes the copy and stores it back
 * with setShortCut, and after a change of keys setCurrentShortCut rebuilds the display. Adding a
 * key runs from the line edit through acceptKey, which may refuse it or ask the user; the key is
 * then taken from its former holder and given to the current command. The sandbox has to be set
 * before setCurrentShortCut, or an empty record is shown.
 */
#include "ui/shortcuts/ShortCutSelector.h"
#include "ui/modal/ModalCalls.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCutLineEdit.h"
#include "ui/shortcuts/ShortCutTreeModel.h"
#include "ui/shortcuts/ShortCutsSandbox.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Holds the widgets and the slots of their buttons. It is a QObject child of the selector, which
// therefore deletes it.
class ShortCutSelector::ShortCutSelectorPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ShortCutSelectorPrivate(ShortCutSelector *owner);

    void buildForm();
    void updateControls();
    // Whether the key may go to the current command; asks the user when it moves a key.
    bool acceptKey(const QKeySequence &key);
    ShortCut currentRecord() const;
    // Stores the record in the sandbox without every one of its keys equal to the key.
    void storeWithoutKey(ShortCut record, const QKeySequence &key);

    ShortCutSelector *q;
    QFrame *frame = nullptr;
    QLabel *iconLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *descLabel = nullptr;
    QCheckBox *addToButton = nullptr;
    QFrame *frame2 = nullptr;
    ShortCutLineEdit *scLineEdit = nullptr;
    QPushButton *assignButton = nullptr;
    QListWidget *listWidget = nullptr;
    QPushButton *removeButton = nullptr;

    QString currentId;
    QPointer<QormToolbar> toolbar;
    QPointer<ShortCutTreeModel> model;
    QPointer<ShortCutsSandbox> sandbox;
    // Not owned, and handed on as it is, null included, to ModalCalls::warning.
    ModalCalls *calls = nullptr;

public slots:
    void assign(bool checked);
    void remove(bool checked);
    void onAddToToolbar(bool checked);
};

ShortCutSelector::ShortCutSelectorPrivate::ShortCutSelectorPrivate(ShortCutSelector *owner)
    : QObject(owner)
    , q(owner)
{
}

void ShortCutSelector::ShortCutSelectorPrivate::buildForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("ShortCutSelector"));
    q->resize(444, 419);

    auto *gridLayout2 = new QGridLayout(q);
    gridLayout2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout2->setContentsMargins(0, 0, 0, 0);

    frame = new QFrame(q);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setMinimumHeight(150);
    frame->setProperty("qorm-frame", QStringLiteral("sunken"));
    auto *gridLayout3 = new QGridLayout(frame);
    gridLayout3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout3->setSpacing(4);
    gridLayout3->setContentsMargins(4, 4, 4, 4);

    iconLabel = new QLabel(frame);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setMinimumSize(0, 25);
    iconLabel->setMaximumSize(30, 30);
    gridLayout3->addWidget(iconLabel, 0, 0);

    // Command names may be users' texts (predefined markers): never rich text.
    nameLabel = new QLabel(frame);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setTextFormat(Qt::PlainText);
    gridLayout3->addWidget(nameLabel, 0, 1);

    descLabel = new QLabel(frame);
    descLabel->setObjectName(QStringLiteral("descLabel"));
    descLabel->setTextFormat(Qt::PlainText);
    QSizePolicy descPolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    descPolicy.setHorizontalStretch(1);
    descPolicy.setVerticalStretch(1);
    descLabel->setSizePolicy(descPolicy);
    descLabel->setMinimumSize(0, 0);
    descLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    descLabel->setWordWrap(true);
    gridLayout3->addWidget(descLabel, 1, 0, 1, 2);

    gridLayout2->addWidget(frame, 0, 0, 1, 2);
    gridLayout2->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);

    addToButton = new QCheckBox(q);
    addToButton->setObjectName(QStringLiteral("addToButton"));
    addToButton->setText(ShortCutSelector::tr("Show on the toolbar"));
    gridLayout2->addWidget(addToButton, 1, 1);

    frame2 = new QFrame(q);
    frame2->setObjectName(QStringLiteral("frame_2"));
    frame2->setFrameShape(QFrame::StyledPanel);
    frame2->setFrameShadow(QFrame::Raised);
    frame2->setProperty("qorm-frame", QStringLiteral("sunken"));
    auto *verticalLayout3 = new QVBoxLayout(frame2);
    verticalLayout3->setObjectName(QStringLiteral("verticalLayout_3"));
    auto *gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout3->addLayout(gridLayout);

    scLineEdit = new ShortCutLineEdit(frame2);
    scLineEdit->setObjectName(QStringLiteral("scLineEdit"));
    gridLayout->addWidget(scLineEdit, 0, 0);

    assignButton = new QPushButton(frame2);
    assignButton->setObjectName(QStringLiteral("assignButton"));
    assignButton->setText(ShortCutSelector::tr("Add"));
    gridLayout->addWidget(assignButton, 0, 1);

    listWidget = new QListWidget(frame2);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    QSizePolicy listPolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    listPolicy.setHorizontalStretch(1);
    listPolicy.setVerticalStretch(1);
    listWidget->setSizePolicy(listPolicy);
    listWidget->setMinimumSize(100, 100);
    listWidget->setFrameShape(QFrame::NoFrame);
    listWidget->setLineWidth(0);
    listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    listWidget->setCurrentRow(-1);
    listWidget->setAccessibleName(ShortCutSelector::tr("Keys of the command"));
    gridLayout->addWidget(listWidget, 1, 0);

    auto *verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    removeButton = new QPushButton(frame2);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setText(ShortCutSelector::tr("Remove"));
    removeButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayout->addWidget(removeButton);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    gridLayout->addLayout(verticalLayout, 1, 1);

    gridLayout2->addWidget(frame2, 2, 0, 1, 2);

    connect(assignButton, SIGNAL(clicked(bool)), this, SLOT(assign(bool)));
    connect(removeButton, SIGNAL(clicked(bool)), this, SLOT(remove(bool)));
    // setChecked does not emit clicked, so showing a command in setCurrentShortCut does not store
    // its mark again.
    connect(addToButton, SIGNAL(clicked(bool)), this, SLOT(onAddToToolbar(bool)));
}

ShortCut ShortCutSelector::ShortCutSelectorPrivate::currentRecord() const
{
    // Without a sandbox this is an empty record, which is not valid, so updateControls turns the
    // key controls off.
    return sandbox ? sandbox->getShortCut(currentId) : ShortCut();
}

void ShortCutSelector::ShortCutSelectorPrivate::updateControls()
{
    removeButton->setVisible(listWidget->count() > 0);
    const ShortCut record = currentRecord();
    // isValid asks for an action as well as an id: a command that has no action yet can be shown,
    // but its keys cannot be changed here.
    const bool editable = record.isValid() && record.isEditable();
    scLineEdit->setEnabled(editable);
    assignButton->setEnabled(editable);
    removeButton->setEnabled(editable);
    listWidget->setEnabled(editable);
}

// Takes the record by value, so the caller's copy keeps its keys. The other keys stay in order:
// [Ctrl+K, F5] without Ctrl+K is stored as [F5]. The sandbox must be set.
void ShortCutSelector::ShortCutSelectorPrivate::storeWithoutKey(ShortCut record, const QKeySequence &key)
{
    QList<QKeySequence> keys = record.currentKeySeqs();
    keys.removeAll(key);
    record.setCurrentKeySeqs(keys);
    sandbox->setShortCut(record);
}

// Checks in turn for an incomplete key, a reserved one, a free one, one the command already has
// and one held by another command. Only the last asks a question. Nothing is stored here, so a
// refusal leaves the sandbox as it was.
bool ShortCutSelector::ShortCutSelectorPrivate::acceptKey(const QKeySequence &key)
{
    if (key.isEmpty()) {
        // A modifier held alone shows as "Shift+": say why nothing happens.
        if (!scLineEdit->text().isEmpty())
            ModalCalls::warning(calls, nullptr, tr("Incomplete key"),
                tr("%1 is not a complete shortcut key. Hold the modifiers and press a key.").arg(scLineEdit->text()));
        return false;
    }
    const QString keyText = key.toString(QKeySequence::NativeText);
    const ShortCut holder = sandbox->getShortCutByKey(key);
    // This test meets free keys too: an empty record is editable by default, so it passes on to
    // the isEmpty test below.
    if (!holder.isEditable()) {
        ModalCalls::warning(
            calls, nullptr, tr("Reserved"), tr("%1 is a reserved shortcut key. It cannot be used").arg(keyText));
        return false;
    }
    // A command added in the sandbox has no action until the dialog applies it; it holds its
    // keys all the same.
    if (holder.isEmpty())
        return true;
    if (holder.id() == currentId) {
        ModalCalls::warning(
            calls, nullptr, tr("In use"), tr("%1 is already used by \"%2\"").arg(keyText, currentRecord().name()));
        return false;
    }
    // Both texts go in with one call of arg, so a percent sign in a command name is not read as a
    // placeholder.
    const QString question
        = tr("%1 is currently assigned to \"%2\".\nDo you want to replace it? ").arg(keyText, holder.name());
    return ModalCalls::warning(calls, nullptr, tr("In use"), question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::No;
}

void ShortCutSelector::ShortCutSelectorPrivate::assign(bool)
{
    ShortCut record = currentRecord();
    // A valid record can only come from a live sandbox, so after this check acceptKey and
    // storeWithoutKey can use the pointer.
    if (!record.isValid())
        return;
    const QKeySequence key = scLineEdit->sequence();
    if (!acceptKey(key))
        return;
    // The key leaves its holder before it is added here, so the sandbox does not have it on two
    // commands in between. If the holder has [Ctrl+K, F5] and the current command [F6], they end
    // as [F5] and [F6, Ctrl+K]. acceptKey has turned down a key of the current command itself, so
    // the holder is another one and the record read above is still up to date.
    const ShortCut holder = sandbox->getShortCutByKey(key);
    if (!holder.isEmpty())
        storeWithoutKey(holder, key);
    record.setCurrentKeySeqs(record.currentKeySeqs() << key);
    sandbox->setShortCut(record);
    scLineEdit->clear();
    q->setCurrentShortCut(currentId);
}

void ShortCutSelector::ShortCutSelectorPrivate::remove(bool)
{
    const QList<QListWidgetItem *> selected = listWidget->selectedItems();
    if (!selected.isEmpty()) {
        // value() makes a copy of the key, so it does not depend on the list item. The items in
        // selected are gone after the next call, which clears the list.
        storeWithoutKey(currentRecord(), selected.first()->data(Qt::UserRole).value<QKeySequence>());
        q->setCurrentShortCut(currentId);
    }
    qDeleteAll(listWidget->selectedItems());
}

// Sets only the mark in the sandbox; the toolbar itself is not touched here.
void ShortCutSelector::ShortCutSelectorPrivate::onAddToToolbar(bool checked)
{
    if (!sandbox)
        return;
    ShortCut record = currentRecord();
    record.onToolbar = checked;
    sandbox->setShortCut(record);
}

// The selector

ShortCutSelector::ShortCutSelector(QWidget *parent)
    : QFrame(parent)
    , d(new ShortCutSelectorPrivate(this))
{
    d->buildForm();
    // Nothing is bound yet: the check box waits for a toolbar, and the key controls are off until
    // there is an editable record.
    d->addToButton->setVisible(false);
    d->updateControls();
}

ShortCutSelector::~ShortCutSelector() = default;

// Also the way to refresh: assign and remove call it with the id already shown. The id must be
// stored before currentRecord is called, which looks the record up by it.
void ShortCutSelector::setCurrentShortCut(const QString &id)
{
    d->listWidget->clear();
    d->currentId = id;
    const ShortCut record = d->currentRecord();
    for (const QKeySequence &key : record.currentKeySeqs()) {
        auto *item = new QListWidgetItem(key.toString(QKeySequence::NativeText));
        // The key itself travels with the item, so remove does not have to parse the displayed
        // text.
        item->setData(Qt::UserRole, QVariant::fromValue(key));
        d->listWidget->addItem(item);
    }
    d->nameLabel->setText(record.name());
    d->descLabel->setText(record.description());
    // A command without an action gets a null pixmap, which clears the picture of the previous
    // command.
    d->iconLabel->setPixmap(
        record.action() ? record.action()->icon().pixmap(QSize(25, 25), QIcon::Normal, QIcon::Off) : QPixmap());
    d->addToButton->setChecked(record.onToolbar);
    d->addToButton->setVisible(record.allowOnToolbar && d->toolbar);
    d->updateControls();
}

void ShortCutSelector::setToolbar(QormToolbar *toolbar)
{
    d->toolbar = toolbar;
    d->addToButton->setVisible(toolbar && d->currentRecord().allowOnToolbar);
}

void ShortCutSelector::setShortCutModel(ShortCutTreeModel *model)
{
    d->model = model;
}

// Refreshes only which controls are enabled; the name, picture and keys on show change with the
// next setCurrentShortCut.
void ShortCutSelector::setShortCuts(ShortCutsSandbox *sandbox)
{
    d->sandbox = sandbox;
    d->updateControls();
}

void ShortCutSelector::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

#include "ShortCutSelector.moc"
