/*
 * Builds the import dialog's widget tree in code and gives it its texts. setupUi creates the parts
 * from top to bottom with small helpers that make a widget or layout, name it and place it; then
 * it ticks the starting choices and calls retranslateUi. retranslateUi writes through the pointers
 * setupUi has filled, so it may run again later but not before it. Each object gets a Qt owner,
 * either the parent it is made with or the layout it is added to, so nothing is deleted here.
 */
#include "ui/aafdialog/AafImportDialogForm.h"

#include <QCoreApplication>

namespace Ui {

namespace {

// The frame gets a parent but no place in a layout: the caller has to add it to one, or it stays
// unmanaged at the dialog's corner.
QFrame *box(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// Installs the layout on the widget itself. A widget takes one such layout, so call this once per
// frame; a column inside another layout goes through the overload below, which the type of the
// first argument picks.
QVBoxLayout *column(QWidget *parent, const char *name)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

QVBoxLayout *column(QBoxLayout *parent, const char *name)
{
    // Made without a parent, because addLayout takes the new layout over and refuses one that
    // already has a parent.
    auto *layout = new QVBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    parent->addLayout(layout);
    return layout;
}

// The parent is the widget whose layout the new one goes into, not the layout. A null layout
// leaves the placing to the caller, as label_2 needs: a grid wants a row and a column, which
// addWidget on a box layout can't take.
template<typename Widget>
Widget *named(QWidget *parent, QBoxLayout *layout, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if (layout)
        layout->addWidget(widget);
    return widget;
}

QLabel *boxTitle(QWidget *parent, QBoxLayout *layout, const char *name)
{
    QLabel *label = named<QLabel>(parent, layout, name);
    // Without AlignAbsolute, Qt mirrors left to right in a right-to-left language, so the titles
    // follow the reading direction.
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// An item with no height of its own that takes the spare vertical room, so the boxes above it stay
// together at the top. The Minimum policy makes the width a lower limit: 96 keeps the column at
// least 96 pixels wide.
void spacer(QBoxLayout *layout, int width, QSizePolicy::Policy vertical = QSizePolicy::Expanding)
{
    layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, vertical));
}

} // namespace

void aaf_import_dialog::setupUi(QDialog *dialog)
{
    // A name the caller has already set is kept, so style rules that go by that name still match.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("aaf_import_dialog"));
    dialog->resize(727, 499);
    dialog->setProperty("qorm-custom-dialog", QStringLiteral("light"));

    verticalLayout_7 = column(dialog, "verticalLayout_7");

    title = named<QLabel>(dialog, verticalLayout_7, "title");
    // Changes a copy of the label's own font, so that only the size differs and the family stays
    // the one in use.
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    summary_treeView = named<QTreeView>(dialog, verticalLayout_7, "summary_treeView");
    summary_treeView->setHeaderHidden(true);

    frame = box(dialog, "frame");
    verticalLayout_7->addWidget(frame);
    // Two rows: the label in row 0, the tick box and the folder's name side by side in row 1.
    gridLayout = new QGridLayout(frame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label_2 = named<QLabel>(frame, nullptr, "label_2");
    gridLayout->addWidget(label_2, 0, 0);
    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    // Minus one leaves the left and top margins at the layout's default.
    horizontalLayout_3->setContentsMargins(-1, -1, 0, 0);
    newfolder_checkBox = named<QCheckBox>(frame, horizontalLayout_3, "newfolder_checkBox");
    folder_lineEdit = named<QLineEdit>(frame, horizontalLayout_3, "folder_lineEdit");
    gridLayout->addLayout(horizontalLayout_3, 1, 0);

    // Holds three columns side by side: the markers' frame, then logs over options, then clips
    // over sequences over metadata. Their frames are children of the dialog, since a layout
    // manages children of the widget it is installed on.
    horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    verticalLayout_7->addLayout(horizontalLayout_5);

    frame_2 = box(dialog, "frame_2");
    horizontalLayout_5->addWidget(frame_2);
    verticalLayout = column(frame_2, "verticalLayout");
    label = named<QLabel>(frame_2, verticalLayout, "label");
    showMarkersCheckBox = named<QCheckBox>(frame_2, verticalLayout, "showMarkersCheckBox");
    append_radioButton = named<QRadioButton>(frame_2, verticalLayout, "append_radioButton");
    replace_radioButton = named<QRadioButton>(frame_2, verticalLayout, "replace_radioButton");
    // Exclusive by default: choosing one button clears the other. The group only refers to its
    // buttons and is no widget, so it goes in no layout and needs the dialog as its parent to be
    // freed.
    buttonGroup_2 = new QButtonGroup(dialog);
    buttonGroup_2->setObjectName(QStringLiteral("buttonGroup_2"));
    buttonGroup_2->addButton(append_radioButton);
    buttonGroup_2->addButton(replace_radioButton);
    addToClipCheckBox = named<QCheckBox>(frame_2, verticalLayout, "addToClipCheckBox");
    addToSeqCheckBox = named<QCheckBox>(frame_2, verticalLayout, "addToSeqCheckBox");
    spacer(verticalLayout, 96);

    verticalLayout_8 = column(horizontalLayout_5, "verticalLayout_8");
    frame_4 = box(dialog, "frame_4");
    verticalLayout_8->addWidget(frame_4);
    verticalLayout_2 = column(frame_4, "verticalLayout_2");
    label_5 = boxTitle(frame_4, verticalLayout_2, "label_5");
    showLogEntriesCheckBox = named<QCheckBox>(frame_4, verticalLayout_2, "showLogEntriesCheckBox");
    logappend_radioButton = named<QRadioButton>(frame_4, verticalLayout_2, "logappend_radioButton");
    logreplace_radioButton = named<QRadioButton>(frame_4, verticalLayout_2, "logreplace_radioButton");
    // A group of its own, so append or replace for log entries is chosen apart from the same
    // choice for markers.
    buttonGroup = new QButtonGroup(dialog);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup->addButton(logappend_radioButton);
    buttonGroup->addButton(logreplace_radioButton);
    frame_3 = box(dialog, "frame_3");
    verticalLayout_8->addWidget(frame_3);
    verticalLayout_9 = column(frame_3, "verticalLayout_9");
    label_4 = named<QLabel>(frame_3, verticalLayout_9, "label_4");
    relinkToMasterCheckBox = named<QCheckBox>(frame_3, verticalLayout_9, "relinkToMasterCheckBox");
    relinkOnClipnameCheckBox = named<QCheckBox>(frame_3, verticalLayout_9, "relinkOnClipnameCheckBox");
    relinkOnFilenameCheckBox = named<QCheckBox>(frame_3, verticalLayout_9, "relinkOnFilenameCheckBox");
    spacer(verticalLayout_9, 20);

    verticalLayout_6 = column(horizontalLayout_5, "verticalLayout_6");
    frame_6 = box(dialog, "frame_6");
    verticalLayout_6->addWidget(frame_6);
    verticalLayout_4 = column(frame_6, "verticalLayout_4");
    label_7 = boxTitle(frame_6, verticalLayout_4, "label_7");
    showClipsCheckBox = named<QCheckBox>(frame_6, verticalLayout_4, "showClipsCheckBox");
    spacer(verticalLayout_4, 20);
    frame_7 = box(dialog, "frame_7");
    verticalLayout_6->addWidget(frame_7);
    verticalLayout_5 = column(frame_7, "verticalLayout_5");
    label_8 = boxTitle(frame_7, verticalLayout_5, "label_8");
    showSequencesCheckBox = named<QCheckBox>(frame_7, verticalLayout_5, "showSequencesCheckBox");
    spacer(verticalLayout_5, 20, QSizePolicy::MinimumExpanding);
    frame_5 = box(dialog, "frame_5");
    verticalLayout_6->addWidget(frame_5);
    verticalLayout_3 = column(frame_5, "verticalLayout_3");
    label_6 = boxTitle(frame_5, verticalLayout_3, "label_6");
    showMetadataCheckBox = named<QCheckBox>(frame_5, verticalLayout_3, "showMetadataCheckBox");
    spacer(verticalLayout_3, 20);
    spacer(verticalLayout_3, 20);

    progress_label = named<QLabel>(dialog, verticalLayout_7, "progress_label");
    // It quotes the file's path and the parser's words: plain, shown as written.
    progress_label->setTextFormat(Qt::PlainText);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // No width, but a minimum height of 40: the row keeps that height although the bar itself asks
    // for as little as 20.
    horizontalLayout_2->addItem(new QSpacerItem(0, 40, QSizePolicy::Minimum, QSizePolicy::Minimum));
    progressBar = named<QProgressBar>(dialog, horizontalLayout_2, "progressBar");
    progressBar->setMinimumHeight(20);
    verticalLayout_7->addLayout(horizontalLayout_2);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // Takes the spare width, which pushes both buttons to the right edge.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ok_button = named<QPushButton>(dialog, horizontalLayout, "ok_button");
    // Push buttons in a QDialog are auto-default, so one that gets the focus would become the
    // default. With this off on both buttons, Import stays the default while Cancel has the focus.
    ok_button->setAutoDefault(false);
    ok_button->setDefault(true);
    cancel_button = named<QPushButton>(dialog, horizontalLayout, "cancel_button");
    cancel_button->setAutoDefault(false);
    verticalLayout_7->addLayout(horizontalLayout);

    // Set once the buttons are in their groups. Both pairs start at Append, so existing markers
    // and log entries are replaced only after an explicit choice. The "Import ..." and relink
    // boxes are not set here and start unticked, as a new QCheckBox does.
    append_radioButton->setChecked(true);
    addToClipCheckBox->setChecked(true);
    addToSeqCheckBox->setChecked(true);
    logappend_radioButton->setChecked(true);

    // Until this call the widgets have no text. It has to follow the creation of every widget, as
    // it goes through nearly all the pointers.
    retranslateUi(dialog);
}

void aaf_import_dialog::retranslateUi(QDialog *dialog)
{
    // Translations are found by this context together with the English text, so changing either
    // one here loses the translation until the catalogue is changed too.
    const auto tr = [](const char *text) { return QCoreApplication::translate("aaf_import_dialog", text); };
    dialog->setWindowTitle(tr("Import Aaf"));
    title->setText(tr("Aaf Import"));
    label_2->setText(tr("Folder:"));
    newfolder_checkBox->setText(tr("Create New"));
    // The field has no label tied to it; this name is what a screen reader can announce.
    folder_lineEdit->setAccessibleName(tr("New folder name"));
    label->setText(tr("Markers:"));
    showMarkersCheckBox->setText(tr("Import markers"));
    append_radioButton->setText(tr("Append"));
    replace_radioButton->setText(tr("Replace"));
    addToClipCheckBox->setText(tr("Add to underlying clips"));
    addToSeqCheckBox->setText(tr("Add to sequence"));
    label_5->setText(tr("Logs:"));
    showLogEntriesCheckBox->setText(tr("Import log entries"));
    logappend_radioButton->setText(tr("Append"));
    logreplace_radioButton->setText(tr("Replace"));
    label_4->setText(tr("Options:"));
    relinkToMasterCheckBox->setText(tr("Relink to master"));
    relinkToMasterCheckBox->setToolTip(QString());
    relinkOnClipnameCheckBox->setText(tr("Relink to master based on clipname"));
    relinkOnClipnameCheckBox->setToolTip(QString());
    relinkOnFilenameCheckBox->setText(tr("Relink to master based on filename"));
    relinkOnFilenameCheckBox->setToolTip(QString());
    label_7->setText(tr("Clips:"));
    showClipsCheckBox->setText(tr("Import clips"));
    label_8->setText(tr("Sequences:"));
    showSequencesCheckBox->setText(tr("Import sequences"));
    label_6->setText(tr("Metadata:"));
    showMetadataCheckBox->setText(tr("Import metadata"));
    // Running this again also puts the progress line back to its starting word, over any message
    // shown there.
    progress_label->setText(tr("Progress"));
    ok_button->setText(tr("Import"));
    cancel_button->setText(tr("Cancel"));
    for (QFrame *panel : {frame, frame_2, frame_4, frame_3, frame_6, frame_7, frame_5})
        panel->setProperty("qorm-frame", tr("sunken"));
}

} // namespace Ui
