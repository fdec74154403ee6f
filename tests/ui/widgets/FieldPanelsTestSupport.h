#pragma once

// What the tests of the fields panels share: the button panel's value buttons in their order,
// a record of every signal a panel emits, dragged file lists and small files to drop.

#include "ui/widgets/ButtonPanel.h"
#include "ui/widgets/FieldsPanel.h"

#include <QGridLayout>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <memory>

// The value buttons in button order (column by column, each from the top), from the grid.
inline QList<QPushButton *> valueButtons(ButtonPanel &panel)
{
    auto *frame = panel.findChild<QFrame *>(QStringLiteral("button_panel_button_frame"));
    auto *grid = frame ? frame->findChild<QGridLayout *>() : nullptr;
    QList<QPushButton *> buttons;
    if (!grid)
        return buttons;
    struct Cell
    {
        int row;
        int column;
        QPushButton *button;
    };
    QList<Cell> cells;
    for (int i = 0; i < grid->count(); ++i) {
        auto *button = qobject_cast<QPushButton *>(grid->itemAt(i)->widget());
        if (!button)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        cells.append({row, column, button});
    }
    std::sort(cells.begin(), cells.end(),
        [](const Cell &a, const Cell &b) { return a.column != b.column ? a.column < b.column : a.row < b.row; });
    for (const Cell &cell : qAsConst(cells))
        buttons << cell.button;
    return buttons;
}

// Every signal of a panel, in order, as short lines: "selection", "changed 1 x",
// "picture 1", "added x", "removed 2", "lock true".
class PanelLog : public QObject
{
public:
    explicit PanelLog(FieldsPanel *panel)
    {
        connect(panel, &FieldsPanel::selectionChanged, this, [this] { lines << QStringLiteral("selection"); });
        connect(panel, QOverload<int, const QString &>::of(&FieldsPanel::itemChanged), this,
            [this](int index, const QString &text) { lines << QStringLiteral("changed %1 %2").arg(index).arg(text); });
        connect(panel, QOverload<int, const QPixmap &>::of(&FieldsPanel::itemChanged), this,
            [this](int index, const QPixmap &) { lines << QStringLiteral("picture %1").arg(index); });
        connect(panel, &FieldsPanel::itemAdded, this,
            [this](const QString &text, const QPixmap &) { lines << QStringLiteral("added %1").arg(text); });
        connect(panel, &FieldsPanel::itemRemoved, this,
            [this](int index) { lines << QStringLiteral("removed %1").arg(index); });
        connect(panel, &FieldsPanel::lockChanged, this,
            [this](bool locked) { lines << QStringLiteral("lock %1").arg(locked ? "true" : "false"); });
    }
    QStringList lines;
};

// A drag of the files' local URLs.
inline std::unique_ptr<QMimeData> fileDrag(const QStringList &paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

// "prefix1" .. "prefixN".
inline QStringList numbered(const QString &prefix, int count, int first = 1)
{
    QStringList values;
    for (int i = first; i < first + count; ++i)
        values << prefix + QString::number(i);
    return values;
}
