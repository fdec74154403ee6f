/*
 * Declares the working half of the merge dialog: the form's widgets, the chosen entries with their
 * start timecode, and the counter and flag that keep track of background work.
 */
#pragma once

#include "MergeClipsDialog.h"

#include <QCoreApplication>
#include <QObject>

class QDialogButtonBox;

class MergeClipsDialog::MergeClipsDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit MergeClipsDialogPrivate(MergeClipsDialog *dialog);
    ~MergeClipsDialogPrivate() override;

    // Looks the string up under the nested class's full name, so translations have to be filed
    // under exactly that context to be found.
    static QString text(const char *source)
    {
        return QCoreApplication::translate("MergeClipsDialog::MergeClipsDialogPrivate", source);
    }

    void rebuild();
    void setMessage(const QString &text, bool error);
    void sortEntries();
    void createCapture();

    // Form.
    TimecodeEdit *startTimeEdit = nullptr;
    QPushButton *sortButton = nullptr;
    QLineEdit *source = nullptr;
    QLineEdit *project = nullptr;
    QLineEdit *tape = nullptr;
    QTableView *table = nullptr;
    QLabel *messageLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QPushButton *createButton = nullptr;

    MergeClipsDialog *dialog;
    QList<AssetEntry> entries;
    Media::Timecode startTimecode;
    QStandardItemModel *model = nullptr;
    // Rebuilds started; a count that comes back for an older one is dropped.
    int generation = 0;
    bool busy = false;

public slots:
    void onUpdateClipList();
};
