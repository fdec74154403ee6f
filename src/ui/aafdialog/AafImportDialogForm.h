/*
 * Holds bare pointers to the import dialog's widgets, layouts and button groups, filled by setupUi
 * and open to the code that drives the dialog. The class owns none of them: they belong to the
 * dialog passed in and are destroyed with it, so no pointer may be used after that.
 */
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTreeView>
#include <QVBoxLayout>

namespace Ui {

// The AAF import dialog's form: every widget named as the style sheet and the tests know it.
class aaf_import_dialog
{
public:
    // None of these pointers has an initial value: reading one before setupUi is undefined, and a
    // null check would not catch it.
    QVBoxLayout *verticalLayout_7;
    QLabel *title;
    QTreeView *summary_treeView;
    QFrame *frame;
    QGridLayout *gridLayout;
    QLabel *label_2;
    QHBoxLayout *horizontalLayout_3;
    QCheckBox *newfolder_checkBox;
    QLineEdit *folder_lineEdit;
    QHBoxLayout *horizontalLayout_5;
    QFrame *frame_2;
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QCheckBox *showMarkersCheckBox;
    QRadioButton *append_radioButton;
    QRadioButton *replace_radioButton;
    QCheckBox *addToClipCheckBox;
    QCheckBox *addToSeqCheckBox;
    QVBoxLayout *verticalLayout_8;
    QFrame *frame_4;
    QVBoxLayout *verticalLayout_2;
    QLabel *label_5;
    QCheckBox *showLogEntriesCheckBox;
    QRadioButton *logappend_radioButton;
    QRadioButton *logreplace_radioButton;
    QFrame *frame_3;
    QVBoxLayout *verticalLayout_9;
    QLabel *label_4;
    QCheckBox *relinkToMasterCheckBox;
    QCheckBox *relinkOnClipnameCheckBox;
    QCheckBox *relinkOnFilenameCheckBox;
    QVBoxLayout *verticalLayout_6;
    QFrame *frame_6;
    QVBoxLayout *verticalLayout_4;
    QLabel *label_7;
    QCheckBox *showClipsCheckBox;
    QFrame *frame_7;
    QVBoxLayout *verticalLayout_5;
    QLabel *label_8;
    QCheckBox *showSequencesCheckBox;
    QFrame *frame_5;
    QVBoxLayout *verticalLayout_3;
    QLabel *label_6;
    QCheckBox *showMetadataCheckBox;
    QLabel *progress_label;
    QHBoxLayout *horizontalLayout_2;
    QProgressBar *progressBar;
    QHBoxLayout *horizontalLayout;
    QPushButton *ok_button;
    QPushButton *cancel_button;
    // buttonGroup_2 pairs the markers' append and replace buttons, buttonGroup those of the log
    // entries.
    QButtonGroup *buttonGroup_2;
    QButtonGroup *buttonGroup;

    // Once per dialog: a second call would make a second set of widgets and point the members at
    // it.
    void setupUi(QDialog *dialog);
    // Leaves ticks and typed text alone.
    void retranslateUi(QDialog *dialog);
};

} // namespace Ui
