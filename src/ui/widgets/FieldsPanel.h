#pragma once

#include <QAbstractItemView>
#include <QFileInfo>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QStringList>

class ImageButton;

// The panel of one custom metadata field's allowed values, from which the user picks the value,
// or values, of the item being logged with a click. What a value or the lock means belongs to
// the caller; a panel knows strings and pictures only. While editable it takes local files
// dragged onto it and hands them to filesDropped().
class FieldsPanel : public QFrame
{
    Q_OBJECT
public:
    explicit FieldsPanel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    virtual void setTitle(const QString &title) = 0;
    // The values in order, with a picture for each (a null pixmap for none).
    virtual void setValues(const QStringList &values, const QList<QPixmap> &pictures) = 0;
    virtual void setSelectionMode(QAbstractItemView::SelectionMode mode);
    // Drops are taken exactly while editable.
    virtual void setEditable(bool editable);
    // Selects the values named (case-sensitive); emits nothing.
    virtual void setSelected(const QStringList &values) = 0;
    virtual QStringList selected() const = 0;
    virtual void setMinimumItemCount(int count);
    virtual void setColumnCount(int count) = 0;
    virtual int itemCount() const = 0;
    virtual void setIconSize(QSize size);
    virtual void setLocked(bool locked);
    virtual bool locked() const;
    virtual void showLockIcon(bool show);
    // Existing local files (folders too) dropped on the editable panel, in drop order.
    virtual void filesDropped(const QList<QFileInfo> &files) = 0;

    QAbstractItemView::SelectionMode selectionMode() const { return m_selectionMode; }

signals:
    // The user changed which values are selected.
    void selectionChanged();
    void itemChanged(int index, const QString &text);
    void itemChanged(int index, const QPixmap &picture);
    // A value was appended; the text is the new last value.
    void itemAdded(const QString &text, const QPixmap &picture);
    void itemRemoved(int index);
    // The user clicked the lock button; its new checked state.
    void lockChanged(bool locked);

protected:
    // The lock button both panels show: checkable, checked, drawn from the lock pictures; its
    // clicks reach lockChanged().
    ImageButton *createLockButton(QWidget *parent);

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QAbstractItemView::SelectionMode m_selectionMode = QAbstractItemView::MultiSelection;
};
