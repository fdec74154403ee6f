#pragma once

#include <QAbstractItemModel>

class ShortCutsSandbox;

// The commands of a sandbox as a tree: ids split at "/", groups above their commands. Rebuilt
// and reset after every change of the sandbox. One column, no header.
class ShortCutTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    class ShortCutTreeModelPrivate;

    explicit ShortCutTreeModel(QObject *parent = nullptr);
    ~ShortCutTreeModel() override;

    // Binds the model to the sandbox and builds the tree; null changes nothing.
    void setShortCuts(ShortCutsSandbox *sandbox);
    // The item whose path ("group/name") is the id; the empty id gives the root's index.
    QModelIndex indexFromId(const QString &id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ShortCutTreeModelPrivate *d;
};
