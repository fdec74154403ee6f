#pragma once

#include <QListView>

class IconPanelItemDelegate;

// The list view of an icon panel: cells in icon mode, drawn by the panel's delegate, with no
// selection of their own (a click toggles a value's check). While editable a double click on a
// cell's picture asks for a new picture (imageEditTriggered) and one on its label edits the text.
class IconPanelView : public QListView
{
    Q_OBJECT
public:
    class IconPanelViewPrivate;

    explicit IconPanelView(QWidget *parent = nullptr);
    ~IconPanelView() override;

    virtual void setEditable(bool editable);
    bool isEditable() const;
    IconPanelItemDelegate *itemDelegate() const;

signals:
    void imageEditTriggered(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Not editable: a second press, so that its release toggles the cell back.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    IconPanelViewPrivate *d;
};
