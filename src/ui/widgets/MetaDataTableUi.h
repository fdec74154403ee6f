#pragma once

class DropIndicatorTableView;
class ImageButton;
class QFrame;
class QAbstractItemModel;
class QHBoxLayout;
class QModelIndex;
class QString;
class QSpacerItem;
class QVBoxLayout;

// The widgets of the metadata-table form: a drop-indicator table over a row of up, down, add and
// remove buttons at the right. Tables of rows a user reorders (subjects, predefined markers)
// build it on themselves and give it their own model.
struct MetaDataTableUi
{
    QVBoxLayout *verticalLayout = nullptr;
    DropIndicatorTableView *tableView = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    ImageButton *pushButton_up = nullptr;
    ImageButton *pushButton_down = nullptr;
    ImageButton *pushButton_add = nullptr;
    ImageButton *pushButton_remove = nullptr;
};

// Builds the form on the host and fills the record; ends connecting the host's slots by name.
void setupMetaDataTableUi(QFrame *host, MetaDataTableUi *ui);
// The form's texts (translation context "MetaDataTable").
void retranslateMetaDataTableUi(QFrame *host, MetaDataTableUi *ui);
// The table of such a form over its model: whole rows selected one at a time, no grid or row
// header, a narrow fixed first column, rows dragged within the table.
void setupMetaDataTableView(DropIndicatorTableView *view, QAbstractItemModel *model, const QString &accessibleName);
// After a row moved or was added: that row alone selected and current.
void selectMovedRow(DropIndicatorTableView *view, const QModelIndex &moved);
