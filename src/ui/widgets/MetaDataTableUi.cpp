/*
 * Builds the table form inside a frame given by the caller and returns its parts through a struct
 * of pointers. setupMetaDataTableUi creates the view and the button row and then sets the texts.
 * The model is attached separately by setupMetaDataTableView, which needs the view to exist, and
 * selectMovedRow serves the view once it has that model.
 */
#include "ui/widgets/MetaDataTableUi.h"
#include "ui/widgets/DropIndicatorTableView.h"
#include "ui/widgets/ImageButton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

ImageButton *formButton(QFrame *host, const char *objectName, const QString &picture)
{
    auto *button = new ImageButton(host);
    button->setObjectName(QLatin1String(objectName));
    button->setCheckable(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
    // The picture name is the stem of three resources: "up" loads :/buttons/up, :/buttons/up_hover
    // and :/buttons/up_on.
    const QString path = QStringLiteral(":/buttons/") + picture;
    // Properties are set by name at run time: a misspelt name still compiles and only adds a
    // dynamic property to the button.
    button->setProperty("hoverImage", QVariant(QPixmap(path + QStringLiteral("_hover"))));
    button->setProperty("pressedImage", QVariant(QPixmap(path + QStringLiteral("_on"))));
    button->setProperty("image", QVariant(QPixmap(path)));
    return button;
}

} // namespace

void setupMetaDataTableUi(QFrame *host, MetaDataTableUi *ui)
{
    if (host->objectName().isEmpty())
        host->setObjectName(QStringLiteral("MetaDataTable"));
    host->resize(384, 293);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(1);
    // Carries over the flag from the host's present policy, which the next line replaces.
    policy.setHeightForWidth(host->sizePolicy().hasHeightForWidth());
    host->setSizePolicy(policy);
    host->setFrameShape(QFrame::NoFrame);
    host->setFrameShadow(QFrame::Plain);

    ui->verticalLayout = new QVBoxLayout(host);
    ui->verticalLayout->setSpacing(0);
    ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui->verticalLayout->setContentsMargins(0, 0, 0, 0);

    ui->tableView = new DropIndicatorTableView(host);
    ui->tableView->setObjectName(QStringLiteral("tableView"));
    ui->verticalLayout->addWidget(ui->tableView);

    // Created without a parent; addLayout below hands it to the vertical layout.
    ui->horizontalLayout = new QHBoxLayout;
    ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // The expanding spacer comes before the buttons and takes the spare width, pushing them to the
    // far end of the row.
    ui->horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui->horizontalLayout->addItem(ui->horizontalSpacer);

    ui->pushButton_up = formButton(host, "pushButton_up", QStringLiteral("up"));
    ui->horizontalLayout->addWidget(ui->pushButton_up);
    ui->pushButton_down = formButton(host, "pushButton_down", QStringLiteral("down"));
    ui->horizontalLayout->addWidget(ui->pushButton_down);
    ui->pushButton_add = formButton(host, "pushButton_add", QStringLiteral("add"));
    ui->horizontalLayout->addWidget(ui->pushButton_add);
    ui->pushButton_remove = formButton(host, "pushButton_remove", QStringLiteral("remove"));
    ui->horizontalLayout->addWidget(ui->pushButton_remove);

    ui->verticalLayout->addLayout(ui->horizontalLayout);

    // Reads the four button pointers, so it must follow their creation.
    retranslateMetaDataTableUi(host, ui);
    // Matches host slots named on_<object>_<signal> with children by object name, so it comes
    // after the children are made and named.
    QMetaObject::connectSlotsByName(host);
}

void retranslateMetaDataTableUi(QFrame *, MetaDataTableUi *ui)
{
    // QT_TRANSLATE_NOOP only marks the texts for extraction. The lookup happens in the loop, so
    // calling this again after a language change updates the buttons.
    const struct
    {
        ImageButton *button;
        const char *toolTip;
    } texts[] = {
        {ui->pushButton_up, QT_TRANSLATE_NOOP("MetaDataTable", "Up")},
        {ui->pushButton_down, QT_TRANSLATE_NOOP("MetaDataTable", "Down")},
        {ui->pushButton_add, QT_TRANSLATE_NOOP("MetaDataTable", "Add")},
        {ui->pushButton_remove, QT_TRANSLATE_NOOP("MetaDataTable", "Remove")},
    };
    for (const auto &text : texts) {
        text.button->setToolTip(QCoreApplication::translate("MetaDataTable", text.toolTip));
        text.button->setText(QCoreApplication::translate("MetaDataTable", "..."));
    }
}

void setupMetaDataTableView(DropIndicatorTableView *view, QAbstractItemModel *model, const QString &accessibleName)
{
    // The model comes first because the header settings for section 0 below need a column to
    // exist.
    view->setModel(model);
    view->setAccessibleName(accessibleName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->setGridStyle(Qt::NoPen);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setStretchLastSection(true);
    // Column 0 stays 40 pixels wide and cannot be resized by the user; the last column takes the
    // remaining width.
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    view->horizontalHeader()->resizeSection(0, 40);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
}

void selectMovedRow(DropIndicatorTableView *view, const QModelIndex &moved)
{
    // The Select flag below adds to the selection without clearing it, so the old row would
    // otherwise stay selected. Setting the current index, not just the selection, matters to
    // callers that read currentIndex.
    view->clearSelection();
    view->selectionModel()->setCurrentIndex(moved, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
