/*
 * Shows a list of values as a grid of buttons and lets the user select, edit and add values. The
 * button at an index belongs to the value at that index, and buttons beyond the last value are
 * blank. The selection is kept nowhere but in the checked state of the buttons. Changes to the
 * values or to the grid's measures end in updateButtons(), which lays the grid out again and
 * clears the selection. The public methods mostly pass their work to the private object, which
 * also filters the buttons' events while the panel is editable.
 */
#include "ui/widgets/ButtonPanel.h"

#include "LibraryLogging.h"

#include "ui/widgets/DroppedFiles.h"
#include "ui/widgets/ImageButton.h"
#include "util/core/ResourceData.h"
#include "util/core/RichText.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResource>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const QString gStyleResource = QStringLiteral(":/widgets/style/button_panel");

// A value as a button shows it: "&" would otherwise make a mnemonic of the next letter.
QString buttonText(const QString &value)
{
    QString text = value;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// Holds the form, the values and the buttons, and sends the panel's signals. buildForm() has to
// run before the other methods, since they use the title, the button frame and the grid it makes.
class ButtonPanel::ButtonPanelPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ButtonPanelPrivate(ButtonPanel *owner);

    void buildForm();
    void updateButtons();
    void describeButtons();
    QPushButton *newButton();
    // Unchecks every button; an exclusive group keeps its checked button otherwise.
    void uncheckAll();
    void setFiltered(QObject *object, bool filtered);
    void startEdit(QPushButton *button);

    bool eventFilter(QObject *watched, QEvent *event) override;

    ButtonPanel *panel;
    QLabel *title = nullptr;
    ImageButton *lockButton = nullptr;
    QFrame *buttonFrame = nullptr;
    QGridLayout *grid = nullptr;
    QButtonGroup group;
    // In the order of the values. Outside of a change in progress there are at least as many
    // buttons as values.
    QList<QPushButton *> buttons;
    int minimumItemCount = 16;
    int columnCount = 2;
    QStringList values;
    bool editable = false;
    // A relayout while an edit is open may delete the edited button.
    QPointer<QPushButton> editedButton;
    // Set only while an edit is open: eventFilter() tests it to allow one editor at a time,
    // onEditingFinished() to act once for each edit.
    QPointer<QLineEdit> lineEdit;

public slots:
    void onButtonClicked(bool checked);
    void onEditingFinished();
    void onFilesDropped(const QFileInfoList &files);
};

ButtonPanel::ButtonPanelPrivate::ButtonPanelPrivate(ButtonPanel *owner)
    : QObject(owner)
    , panel(owner)
{
}

void ButtonPanel::ButtonPanelPrivate::buildForm()
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("button_panel"));
    panel->resize(300, 20);
    QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(panel->sizePolicy().hasHeightForWidth());
    panel->setSizePolicy(policy);
    panel->setMinimumSize(QSize(300, 0));
    panel->setWindowTitle(QStringLiteral("Form"));

    auto *verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto *labelFrame = new QFrame(panel);
    labelFrame->setObjectName(QStringLiteral("button_panel_label_frame"));
    labelFrame->setMinimumSize(QSize(0, 50));
    labelFrame->setFrameShape(QFrame::NoFrame);
    labelFrame->setFrameShadow(QFrame::Raised);
    auto *horizontalLayout = new QHBoxLayout(labelFrame);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    title = new QLabel(labelFrame);
    title->setObjectName(QStringLiteral("button_panel_label"));
    title->setTextFormat(Qt::PlainText);
    horizontalLayout->addWidget(title);
    auto *horizontalLayout3 = new QHBoxLayout;
    horizontalLayout3->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto *verticalLayout2 = new QVBoxLayout;
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *horizontalLayout56 = new QHBoxLayout;
    horizontalLayout56->setObjectName(QStringLiteral("horizontalLayout_56"));
    horizontalLayout56->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    lockButton = panel->createLockButton(labelFrame);
    horizontalLayout56->addWidget(lockButton);
    verticalLayout2->addLayout(horizontalLayout56);
    verticalLayout2->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout3->addLayout(verticalLayout2);
    horizontalLayout->addLayout(horizontalLayout3);
    verticalLayout->addWidget(labelFrame);

    buttonFrame = new QFrame(panel);
    buttonFrame->setObjectName(QStringLiteral("button_panel_button_frame"));
    QSizePolicy framePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    framePolicy.setVerticalStretch(1);
    buttonFrame->setSizePolicy(framePolicy);
    buttonFrame->setFrameShape(QFrame::NoFrame);
    buttonFrame->setFrameShadow(QFrame::Raised);
    verticalLayout->addWidget(buttonFrame);

    auto *frameLayout = new QVBoxLayout(buttonFrame);
    grid = new QGridLayout;
    grid->setSpacing(1);
    frameLayout->addLayout(grid);
    // Takes the spare height, so that the rows stay packed at the top of the frame.
    frameLayout->addStretch(1);
}

QPushButton *ButtonPanel::ButtonPanelPrivate::newButton()
{
    auto *button = new QPushButton(buttonFrame);
    button->setFixedHeight(30);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setProperty("qorm-button", QStringLiteral("metapanel"));
    // With -1 the group picks an id itself; the code finds a button by its place in the list
    // instead.
    group.addButton(button, -1);
    // setEditable() reaches only the buttons that exist at that time, so a button made later gets
    // its filter here.
    if (editable)
        button->installEventFilter(this);
    return button;
}

// Emits no selectionChanged(): that signal hangs on clicked(), which setChecked() does not send.
// The group's former mode is put back at the end.
void ButtonPanel::ButtonPanelPrivate::uncheckAll()
{
    const bool exclusive = group.exclusive();
    group.setExclusive(false);
    for (QPushButton *button : qAsConst(buttons))
        button->setChecked(false);
    group.setExclusive(exclusive);
}

void ButtonPanel::ButtonPanelPrivate::updateButtons()
{
    const int columns = columnCount;
    int count = qMax(minimumItemCount, values.size());
    // Rounded up to full rows: 17 values in 2 columns make (17 + 1) / 2 * 2 = 18 buttons.
    // setColumnCount() keeps the divisor at 1 or more.
    count = (count + columns - 1) / columns * columns;
    if (count < 0)
        count = 0;

    // Every button leaves the grid first, because a new number of rows moves nearly all of them.
    // This only takes them out of the layout; it deletes none.
    for (QPushButton *button : qAsConst(buttons))
        grid->removeWidget(button);
    while (buttons.size() < count)
        buttons << newButton();
    while (buttons.size() > count) {
        // Later: the button may be the one whose click is being answered.
        QPushButton *button = buttons.takeLast();
        // Taken out of the group at once, as the button itself lives on until control returns to
        // the event loop.
        group.removeButton(button);
        button->hide();
        button->deleteLater();
    }

    // Exact, since count is a multiple of columns. With no buttons it is 0, but then the loop that
    // divides by it does not run.
    const int rows = count / columns;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *button = buttons.at(i);
        // Filled column by column: with 18 buttons in 2 columns there are 9 rows, and button 10
        // goes to row 1 of column 1.
        grid->addWidget(button, i % rows, i / rows);
        // The buttons are reused, so the old connection has to go first: otherwise one click would
        // report selectionChanged() once for each layout so far. It also silences a button that
        // has become blank.
        disconnect(button, nullptr, this, nullptr);
        if (i < values.size()) {
            button->setText(buttonText(values.at(i)));
            button->setCheckable(true);
            connect(button, &QAbstractButton::clicked, this, &ButtonPanelPrivate::onButtonClicked);
        } else {
            button->setText(QString());
            button->setCheckable(false);
        }
        // While its editor is open, the edited button stays hidden behind it.
        if (button != editedButton)
            button->show();
    }
    describeButtons();
    // A relayout clears the selection, the exclusive group's checked button too.
    uncheckAll();
}

// Depends on the title as well as on the values, so setTitle() and updateButtons() both call it.
// Value "4" of a field "Scene" reads "Scene: 4".
void ButtonPanel::ButtonPanelPrivate::describeButtons()
{
    // Each tile says what it is, to the pointer and to a screen reader: the field's value, or a
    // place the field has no value for.
    const QString field = title->text();
    for (int i = 0; i < buttons.size(); ++i) {
        QString said;
        // Both texts go in with a single arg() call, so that a "%2" within the field name is not
        // taken for a place to fill.
        if (i < values.size())
            said = field.isEmpty() ? values.at(i) : ButtonPanel::tr("%1: %2").arg(field, values.at(i));
        else
            said = field.isEmpty() ? ButtonPanel::tr("No field of the template here")
                                   : ButtonPanel::tr("%1: no value here").arg(field);
        // Template values are other users' words: the tooltip shows them as written.
        buttons.at(i)->setToolTip(RichText::fromPlain(said));
        buttons.at(i)->setAccessibleName(said);
    }
}

// Removing a filter that is not installed does nothing, so this can be called in either state and
// more than once.
void ButtonPanel::ButtonPanelPrivate::setFiltered(QObject *object, bool filtered)
{
    object->removeEventFilter(this);
    if (filtered)
        object->installEventFilter(this);
}

// Puts a line edit into the grid cell of the button and hides the button until
// onEditingFinished(). A button that is not in the grid is left alone.
void ButtonPanel::ButtonPanelPrivate::startEdit(QPushButton *button)
{
    int row = -1;
    int column = -1;
    int rowSpan = 0;
    int columnSpan = 0;
    const int index = grid->indexOf(button);
    if (index < 0)
        return;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    const int position = buttons.indexOf(button);
    editedButton = button;
    button->hide();
    // The text comes from the values, not from the button, whose label has each "&" doubled. The
    // first blank button has no value yet and starts empty.
    lineEdit = new QLineEdit(position < values.size() ? values.at(position) : QString(), buttonFrame);
    lineEdit->setObjectName(QStringLiteral("button_panel_line_edit"));
    lineEdit->setAccessibleName(ButtonPanel::tr("Value"));
    lineEdit->setSizePolicy(button->sizePolicy());
    grid->addWidget(lineEdit, row, column, rowSpan, columnSpan);
    connect(lineEdit, &QLineEdit::editingFinished, this, &ButtonPanelPrivate::onEditingFinished);
    lineEdit->show();
    // Needed for the edit to end: editingFinished() comes with the return key or when the focus
    // leaves the editor.
    lineEdit->setFocus();
}

// Runs only while the panel is editable. Mouse presses and releases stop here, so the mouse cannot
// check a button then; a double click opens the editor instead. The title is filtered too, but as
// it is no button its double click starts nothing.
bool ButtonPanel::ButtonPanelPrivate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return true;
    case QEvent::MouseButtonDblClick: {
        auto *button = qobject_cast<QPushButton *>(watched);
        const int position = button ? buttons.indexOf(button) : -1;
        // One past the last value is allowed, as that is where a value is added: with 5 values,
        // buttons 0 to 5 can be edited and button 6 cannot. This keeps the values without gaps.
        if (position >= 0 && position <= values.size() && !lineEdit)
            startEdit(button);
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            qCDebug(lcLibrary) << "delete button";
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Connected to clicked(), not toggled(), so only the user's clicks are reported and not the checks
// set by setSelected().
void ButtonPanel::ButtonPanelPrivate::onButtonClicked(bool)
{
    emit panel->selectionChanged();
}

// Closes the editor and applies its text: a changed text replaces the value, an emptied one
// removes it, and text on the first blank button is added.
void ButtonPanel::ButtonPanelPrivate::onEditingFinished()
{
    if (!lineEdit)
        return;
    QLineEdit *editor = lineEdit;
    QPushButton *button = editedButton;
    // Cleared before the editor is hidden: hiding takes its focus, which can send
    // editingFinished() again, and the test at the top then returns.
    lineEdit = nullptr;
    editedButton = nullptr;
    disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    grid->removeWidget(editor);
    // Deleted later, since this runs within a signal of the editor; its text can still be read
    // below.
    editor->deleteLater();

    // If a relayout has dropped the button meanwhile, the position is -1 and the values stay as
    // they are.
    const int position = buttons.indexOf(button);
    const QString oldText = position >= 0 && position < values.size() ? values.at(position) : QString();
    const QString newText = editor->text();
    if (button) {
        button->setText(buttonText(newText));
        button->show();
        button->setChecked(false);
    }
    // The signals go out before the new layout: a receiver already finds the new values in
    // itemCount(), while the buttons still stand as before.
    if (position >= 0 && oldText != newText) {
        if (position < values.size() && !newText.isEmpty()) {
            values[position] = newText;
            emit panel->itemChanged(position, newText);
        } else if (position < values.size()) {
            values.removeAt(position);
            emit panel->itemRemoved(position);
        } else if (position == values.size() && !newText.isEmpty()) {
            values << newText;
            emit panel->itemAdded(newText, QPixmap());
        }
        if (newText.isEmpty()) {
            // Empty values at the end go too, each with its own signal: clearing "C" in "A", "",
            // "C" reports the removal of 2 and then of 1. After removeLast() the size is the index
            // of the removed value.
            while (!values.isEmpty() && values.last().isEmpty()) {
                values.removeLast();
                emit panel->itemRemoved(values.size());
            }
        }
    }
    // Runs for an unchanged text too, so the end of an edit clears the selection in either case.
    updateButtons();
}

// Takes each line that is not among the values yet, comparing case too: with "A" present, the
// lines "A", "B", "B" add one "B". Folders and missing files are passed over.
void ButtonPanel::ButtonPanelPrivate::onFilesDropped(const QFileInfoList &files)
{
    qCDebug(lcLibrary) << "onFilesDropped:" << files.size();
    const int before = values.size();
    for (const QFileInfo &file : files) {
        if (!file.exists() || !file.isFile())
            continue;
        const QStringList lines = DroppedFiles::readValueLines(file.filePath(), ButtonPanel::MaximumLinesPerFile);
        for (const QString &line : lines) {
            if (values.contains(line))
                continue;
            values << line;
            emit panel->itemAdded(line, QPixmap());
        }
    }
    // Values are only appended here, so the size tells whether there is anything to lay out, and
    // the selection survives a drop that adds nothing.
    if (values.size() != before)
        updateButtons();
}

// The panel

ButtonPanel::ButtonPanel(QWidget *parent, Qt::WindowFlags flags)
    : FieldsPanel(parent, flags)
    , d(new ButtonPanelPrivate(this))
{
    d->buildForm();
    d->updateButtons();
    // Without the resource the panel keeps the style it inherits. Of the data, only the part
    // before the first zero byte is used.
    const QResource style(gStyleResource);
    if (style.isValid()) {
        QByteArray bytes = getResourceData(style);
        const int end = bytes.indexOf('\0');
        if (end >= 0)
            bytes.truncate(end);
        setStyleSheet(QString::fromUtf8(bytes));
    }
}

// The private object is a child that the base class destructors delete, so it can still be used
// here.
ButtonPanel::~ButtonPanel()
{
    // An open editor finishes as its focus leaves while the widgets go: the panel is gone by then.
    if (d->lineEdit)
        disconnect(d->lineEdit, nullptr, d, nullptr);
}

void ButtonPanel::setTitle(const QString &title)
{
    d->title->setText(title);
    d->describeButtons();
}

// Replaces all values without reporting them as added or removed. The selection is lost, so
// setSelected() has to come afterwards.
void ButtonPanel::setValues(const QStringList &values, const QList<QPixmap> &)
{
    d->values = values;
    d->updateButtons();
}

void ButtonPanel::setSelectionMode(QAbstractItemView::SelectionMode mode)
{
    FieldsPanel::setSelectionMode(mode);
    d->group.setExclusive(mode == QAbstractItemView::SingleSelection);
}

void ButtonPanel::setEditable(bool editable)
{
    FieldsPanel::setEditable(editable);
    d->editable = editable;
    d->setFiltered(d->title, editable);
    for (QPushButton *button : qAsConst(d->buttons))
        d->setFiltered(button, editable);
}

// Values that no button shows are ignored, and an empty list clears the selection. With buttons
// "A", "B", "C" in an exclusive group, asking for "C" and "A" leaves "C" checked, whatever the
// order in the list.
void ButtonPanel::setSelected(const QStringList &values)
{
    if (selectionMode() == QAbstractItemView::SingleSelection && values.size() > 1)
        qCWarning(lcLibrary) << "ButtonPanel::setSelected: setting multiple selected values for SingleSelection mode";
    d->uncheckAll();
    // In button order, so that in an exclusive group the later value wins.
    for (int i = 0; i < d->buttons.size() && i < d->values.size(); ++i) {
        if (values.contains(d->values.at(i)))
            d->buttons.at(i)->setChecked(true);
    }
}

QStringList ButtonPanel::selected() const
{
    QStringList checked;
    // Both bounds count: while itemAdded() is being sent, a value may not have its button yet, as
    // with 17 values on 16 buttons.
    for (int i = 0; i < d->buttons.size() && i < d->values.size(); ++i) {
        if (d->buttons.at(i)->isChecked())
            checked << d->values.at(i);
    }
    return checked;
}

void ButtonPanel::setMinimumItemCount(int count)
{
    d->minimumItemCount = count;
    d->updateButtons();
}

// Lays the grid out again and so clears the selection, as setMinimumItemCount() does.
void ButtonPanel::setColumnCount(int count)
{
    d->columnCount = count <= 0 ? 1 : count;
    d->updateButtons();
}

int ButtonPanel::itemCount() const
{
    return d->values.size();
}

// The lock button's checked state is the only record of the lock, so it holds while the icon is
// hidden too.
void ButtonPanel::setLocked(bool locked)
{
    d->lockButton->setChecked(locked);
}

bool ButtonPanel::locked() const
{
    return d->lockButton->isChecked();
}

void ButtonPanel::showLockIcon(bool show)
{
    d->lockButton->setVisible(show);
}

void ButtonPanel::filesDropped(const QList<QFileInfo> &files)
{
    d->onFilesDropped(files);
}

#include "ButtonPanel.moc"
