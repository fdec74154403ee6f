#pragma once

// What the tests of the colour widgets share: the colours offered, a delegate that edits
// colours as the log and marker tables do, a model that records what is committed into it, and
// the ways a colour popup closes.

#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/ColorGrid.h"
#include "ui/widgets/ColorPopup.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVariant>

inline QList<QColor> fourColours()
{
    return {QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green), QColor(Qt::blue)};
}

// Among none of the offered colours.
inline QColor strayColour()
{
    return QColor(0x12, 0x34, 0x56);
}

// A grey of level 128, which a full tint turns into the colour itself.
inline QPixmap greyMarker(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(128, 128, 128));
    return pixmap;
}

// Edits a colour in a ColorEditor opened at once; its editingFinished() commits and closes it.
class ColourDelegate : public QStyledItemDelegate
{
public:
    explicit ColourDelegate(QObject *parent = nullptr)
        : QStyledItemDelegate(parent)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new ColorEditor(parent);
        editor->setPixmap(greyMarker(12, 12));
        editor->setColors(fourColours());
        editor->setColor(index.data(Qt::EditRole).value<QColor>());
        connect(editor, &ColorEditor::editingFinished, this, [this, editor] {
            emit const_cast<ColourDelegate *>(this)->commitData(editor);
            emit const_cast<ColourDelegate *>(this)->closeEditor(editor);
        });
        editor->open();
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<ColorEditor *>(editor)->setColor(index.data(Qt::EditRole).value<QColor>());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<ColorEditor *>(editor)->color(), Qt::EditRole);
    }

    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        static_cast<ColorEditor *>(editor)->updatePopupPos();
    }
};

// One column of colours; every value committed is kept, in order.
class RecordingModel : public QStandardItemModel
{
public:
    explicit RecordingModel(const QList<QColor> &colours)
        : QStandardItemModel(colours.size(), 1)
    {
        for (int row = 0; row < colours.size(); ++row)
            QStandardItemModel::setData(index(row, 0), colours.at(row), Qt::EditRole);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        committed << value;
        return QStandardItemModel::setData(index, value, role);
    }

    QVariantList committed;
};

// How a user closes a colour popup.
enum class Close { Cell, Escape, Return, Space, Outside };
Q_DECLARE_METATYPE(Close)

// The centre of a grid cell, in the grid's coordinates.
inline QPoint cellCentre(const QWellArray *grid, int row, int column)
{
    const int drawn = grid->isRightToLeft() ? grid->numCols() - column - 1 : column;
    return QPoint(drawn * grid->cellWidth() + grid->cellWidth() / 2, row * grid->cellHeight() + grid->cellHeight() / 2);
}
