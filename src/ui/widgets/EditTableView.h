#pragma once

#include <QTableView>

// A table view that tells whether one of its cells is being edited, so that its owner can hold a
// refresh back while the user types.
class EditTableView : public QTableView
{
    Q_OBJECT
public:
    explicit EditTableView(QWidget *parent = nullptr);

    // True from the moment a cell's editor opens until it closes; focus alone is no editing.
    bool editing() const;
};
