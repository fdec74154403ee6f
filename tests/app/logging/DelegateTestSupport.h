#pragma once

// The log table's delegate over a logging model with one capture's sequence, behind the sort
// model as the panel shows it, and an in-memory log list holding the same entries under the same
// local ids in place of the panel: the commands act on the list, the delegate reads the edited
// rows from the model and the selection from the list.

#include "LogFixtures.h"
#include "logging/MemoryLogList.h"

#include "app/logging/LoggingModelItemDelegate.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/LoggingSortModel.h"
#include "model/undo/QormUndoStack.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QColor>
#include <QImage>
#include <QUndoCommand>

namespace DelegateTestSupport {

// Custom columns 12, 13 and 14 of the fixture's model.
enum CustomColumn { ColumnFlag = 12, ColumnTags = 13, ColumnTake = 14 };

inline CustomModelField customField(const QString &key, QVariant::Type type)
{
    Qorm::CustomMetaDataFieldData data;
    data.setDatabaseColumnName(key);
    data.setName(key.toUpper());
    data.setType(type);
    data.setExtends(Qorm::CustomMetaDataFieldData::Logs);
    return CustomModelField(data);
}

struct Fixture
{
    Fixture()
    {
        QormUndoStack::instance()->clear();
        model.setSequences(
            {LogFixtures::loggingSequence(QStringLiteral("10:00:00:00"), QStringLiteral("10:10:00:00"))});
        // Columns change only inside a reset: set before the sort model watches.
        model.impl()->customColumns = {customField(QStringLiteral("flag"), QVariant::Bool),
            customField(QStringLiteral("tags"), QVariant::String), customField(QStringLiteral("take"), QVariant::Int)};
        sort.setSourceModel(&model);
    }
    ~Fixture() { QormUndoStack::instance()->clear(); }

    // An entry in the model and in the list under the same local id.
    int add(const QString &name, const QString &in, const QString &out, int rating = 3,
        const QColor &colour = QColor(255, 0, 0), const QString &comment = QStringLiteral("comment"))
    {
        Logging::LogListEntry entry(
            QList<int> {7}, QImage(), name, LogFixtures::tc(in), LogFixtures::tc(out), comment, rating);
        entry.setColor(colour);
        const int id = model.addEntry(entry, -1);
        // A colour the model would not keep (black, none) is set as given.
        model.entry(id)->setColor(colour);
        list.insert(*model.entry(id), id);
        return id;
    }

    QModelIndex cell(int id, int column) const { return sort.mapFromSource(model.indexForEntry(id, column)); }

    QormUndoStack *stack() const { return QormUndoStack::instance(); }
    // The texts of the stack's steps and, for a macro, of its commands: "Update Logs[Update Log,Update Log]".
    QStringList steps() const
    {
        QStringList texts;
        for (int i = 0; i < stack()->count(); ++i) {
            const QUndoCommand *step = stack()->command(i);
            QString text = step->text();
            if (step->childCount() > 0) {
                QStringList children;
                for (int c = 0; c < step->childCount(); ++c)
                    children << step->child(c)->text();
                text += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
            }
            texts << text;
        }
        return texts;
    }

    Logging::LoggingModel model;
    Logging::LoggingSortModel sort;
    Logging::MemoryLogList list;
    Logging::LoggingModelItemDelegate delegate {nullptr};
};

} // namespace DelegateTestSupport
