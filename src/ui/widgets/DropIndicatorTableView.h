#pragma once

#include <QRect>
#include <QTableView>

class ModalCalls;

// A table view for lists reordered or filled by drag and drop: in place of Qt's own drop
// indicator it draws a thick grey line under the row the pointer is over, or under the last row
// when the pointer is below the rows. The model decides what a drop does.
class DropIndicatorTableView : public QTableView
{
    Q_OBJECT
public:
    explicit DropIndicatorTableView(QWidget *parent = nullptr);

    // The drags the view starts run through these calls; null for real drags.
    void setModalCalls(ModalCalls *calls);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool m_dragging = false;
    QRect m_indicator;
    ModalCalls *m_calls = nullptr;
};
