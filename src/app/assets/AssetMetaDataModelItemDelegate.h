#pragma once

#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>

class CustomUIWidget;

// The item delegate of the asset metadata tables: the comment gets a multi-line editor, and the
// three toggle cells switch on a click or the space key without drawing a check box.
class AssetMetaDataModelItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    AssetMetaDataModelItemDelegate(QObject *parent, bool searchable);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    bool isSearchable() const { return m_searchable; }
    // Custom-field editors whose values this delegate loads and saves; empty unless a caller
    // fills it.
    QList<QPointer<CustomUIWidget>> &customWidgets() { return m_customWidgets; }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

public slots:
    void emitCommitData();
    void emitCommitDataAndClose();

private:
    bool m_searchable;
    QList<QPointer<CustomUIWidget>> m_customWidgets;
};

// The first live custom widget of the list whose editor widget is the given one, or null.
CustomUIWidget *customWidgetForEditor(QWidget *editor, const QList<QPointer<CustomUIWidget>> &widgets);
