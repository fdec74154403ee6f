/*
 * Makes the view's protected state() available as a yes or no.
 */
#include "ui/widgets/EditTableView.h"

EditTableView::EditTableView(QWidget *parent)
    : QTableView(parent)
{
}

bool EditTableView::editing() const
{
    return state() == QAbstractItemView::EditingState;
}
