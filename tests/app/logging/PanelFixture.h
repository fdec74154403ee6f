#pragma once

// A logging panel on a host widget over the logging model, with an in-memory provider, a fake
// preview and modal calls the test answers, showing a logging sequence of capture 7 from
// 10:00:00:00 to 10:10:00:00.

#include "FakePreview.h"
#include "LogFixtures.h"
#include "MemoryLogProvider.h"
#include "ScriptedModalCalls.h"

#include "app/logging/Panel.h"
#include "app/logging/PanelPrivate.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/undo/QormUndoStack.h"
#include "util/settings/Settings.h"

#include <QHeaderView>
#include <QTableView>
#include <QWidget>

namespace PanelTest {

using namespace LogFixtures;

inline Logging::LogListEntry given(const QString &name, const QString &in, const QString &out = QString(),
    const QString &comment = QString(), int rating = 2)
{
    return Logging::LogListEntry(QList<int> {7}, QImage(), name, tc(in), tc(out), comment, rating);
}

inline Settings::Key key(const char *path)
{
    return Settings::Key(path);
}

// Settings left by one test do not reach the next.
inline void clearPanelSettings()
{
    for (const char *path : {"logging/header-state", "logging/highlight-rows", "logging/confirm-in-out-change",
             "playback/display-aspect-ratio"})
        Settings::instance()->remove(key(path));
}

// Whether a cell editor is open in the table (editors live on its viewport).
inline bool editorOpen(QTableView *table)
{
    const auto children = table->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isVisible())
            return true;
    }
    return false;
}

struct Fixture
{
    explicit Fixture(bool bind = true)
    {
        host.resize(900, 500);
        // The commands reach the panel as the process's log list.
        Logging::LogList::setInstance(&panel);
        panel.setModalCalls(&calls);
        panel.setLogDataProviderInterface(provider);
        preview.time = tc("10:00:05:00");
        if (bind) {
            panel.setSequence(sequence);
            panel.setInterface(&preview);
        }
    }
    ~Fixture()
    {
        // Commands left on the stack reach the panel through the process's log list.
        QormUndoStack::instance()->clear();
        panel.setLogDataProviderInterface(nullptr);
    }

    Logging::Panel::PanelPrivate *d() const { return panel.impl(); }
    QTableView *table() const { return d()->loggingTableView; }
    QHeaderView *header() const { return table()->horizontalHeader(); }
    Logging::LoggingModel *model() const { return d()->model; }

    // Adds entries at the given in points (names "A", "B", ...), each one minute long.
    QList<int> add(const QStringList &ins)
    {
        QList<int> ids;
        char name = 'A';
        for (const QString &in : ins) {
            QStringList parts = in.split(':');
            parts[1] = QStringLiteral("%1").arg(parts.at(1).toInt() + 1, 2, 10, QLatin1Char('0'));
            ids << panel.addEntry(given(QString(QLatin1Char(name++)), in, parts.join(':')), -1);
        }
        return ids;
    }

    // The local ids of the table's rows, top to bottom.
    QList<int> shownIDs() const
    {
        QList<int> ids;
        for (int row = 0; row < panel.count(); ++row)
            ids << panel.at(row).id();
        return ids;
    }

    void selectRows(const QList<int> &rows)
    {
        QItemSelectionModel *selection = table()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(table()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QWidget host;
    std::shared_ptr<MemoryLogProvider> provider = std::make_shared<MemoryLogProvider>();
    FakePreview preview;
    ScriptedModalCalls calls;
    Qorm::SequencePtr sequence = loggingSequence("10:00:00:00", "10:10:00:00");
    Logging::Panel panel {nullptr, &host};
};

} // namespace PanelTest
