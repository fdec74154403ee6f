#pragma once

// The markers table's delegate over a markers model showing a capture sequence (its markers are
// kept in memory: no request goes out), behind the sort model as the panel shows it, with the
// current template on the metadata stand-in giving two marker columns. A marker list over the
// same model stands in for the panel: the commands act on it, it writes through the model, and
// it records what it was asked. The delegate reads the selection from the rows a test gives it,
// or from a view's selection model, as it reads the panel's.

#include "SequenceTestClips.h"
#include "StandInTemplates.h"

#include "app/markers/MarkersModelItemDelegate.h"
#include "model/assets/AssetRegister.h"
#include "model/markers/MarkerList.h"
#include "model/markers/MarkersModel.h"
#include "model/markers/MarkersSortModel.h"
#include "model/sequences/Sequence.h"
#include "model/undo/QormUndoStack.h"

#include <QColor>
#include <QItemSelectionModel>
#include <QUndoCommand>

#include <memory>

namespace MarkersDelegateTest {

// The custom columns of the stand-in's markers template.
enum CustomColumn { ColumnFlag = 4, ColumnTake = 5 };

const int MarkersTemplate = 8;

// Puts a template with a boolean and a text marker field on the stand-in and makes it current.
inline bool useMarkersTemplate(StandInTemplates::Service &service)
{
    using F = Qorm::CustomMetaDataFieldData;
    const F flag = StandInTemplates::field(21, QStringLiteral("flag"), QVariant::Bool, F::Markers);
    const F take = StandInTemplates::field(22, QStringLiteral("take"), QVariant::String, F::Markers);
    service.putTemplate(MarkersTemplate, {flag, take});
    StandInTemplates::Service::use(MarkersTemplate);
    return CustomUI::instance()->configuration().id() == MarkersTemplate;
}

// The panel's part of the marker list, over the model: what the commands ask is written through
// the model's setData, one call a line ("setColor 3 #00ff00").
class ModelMarkerList : public Markers::MarkerList
{
public:
    explicit ModelMarkerList(Markers::MarkersModel *model)
        : m_model(model)
    {
        setInstance(this);
    }

    int addEntry(const Markers::MarkerListEntry &entry, int id) override { return m_model->addEntry(entry, id); }
    int removeEntry() override { return -1; }
    bool removeEntry(int id) override { return m_model->removeEntry(id); }
    Markers::MarkerListEntryList currentEntryList() const override { return {}; }
    void selectEntryByID(int) override { }
    void selectEntryByDbID(int) override { }
    void goToPreviousEntry() override { }
    void goToNextEntry() override { }
    int count() const override { return m_model->rowCount(); }
    Markers::MarkerListEntry at(unsigned int row) const override { return m_model->entry(m_model->index(int(row), 0)); }
    Markers::MarkerListEntry byID(unsigned int id) const override
    {
        return m_model->entry(m_model->indexForEntry(int(id), 0));
    }
    void setTimecode(const Media::Timecode &time, int id) override
    {
        write(QStringLiteral("setTimecode"), id, Markers::MarkersModel::ColumnTime, QVariant::fromValue(time),
            time.toString(Media::Timecode::FormatColon));
    }
    void setComments(const QString &comment, int id) override
    {
        write(QStringLiteral("setComments"), id, Markers::MarkersModel::ColumnComment, comment, comment);
    }
    void setColor(const QColor &color, int id) override
    {
        write(QStringLiteral("setColor"), id, Markers::MarkersModel::ColumnColour, color, color.name());
    }
    void setCurrentTemplate(int) override { }
    void editComment() override { }
    bool isVisible() const override { return true; }

    QStringList calls;

private:
    void write(const QString &operation, int id, int column, const QVariant &value, const QString &text)
    {
        calls << QStringLiteral("%1 %2 %3").arg(operation).arg(id).arg(text);
        m_model->setData(m_model->indexForEntry(id, column), value);
    }

    Markers::MarkersModel *m_model;
};

// The delegate with the selection given by the test: fixed rows, or a view's selected rows.
class SelectingDelegate : public Markers::MarkersModelItemDelegate
{
public:
    QModelIndexList rows;
    const QItemSelectionModel *selection = nullptr;

private:
    QModelIndexList selectedRows() const override { return selection ? selection->selectedRows() : rows; }
};

// The texts of the undo stack's steps and, for a macro, of its commands:
// "Update Markers[Update Marker,Update Marker]".
inline QStringList stepTexts()
{
    const QormUndoStack *stack = QormUndoStack::instance();
    QStringList texts;
    for (int i = 0; i < stack->count(); ++i) {
        const QUndoCommand *step = stack->command(i);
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

// A capture of 100 seconds from 01:00:00:00 shown as a sequence: its markers stay in memory.
// The register must be running.
inline Qorm::SequencePtr captureSequence()
{
    SequenceTest::ClipSpec spec;
    spec.id = 2;
    spec.captureId = 44;
    spec.start = 90000;
    spec.frames = 2500;
    return Qorm::SequencePtr(
        new Qorm::Sequence(QList<Qorm::ClipPtr> {SequenceTest::makeClip(spec)}, Qorm::Sequence::SEQUENCE_CAPTURE));
}

// The register of the live clips, shut down so that nothing loads or writes behind the tests' backs.
struct Assets
{
    Assets() { assets.finaliseUpdatesAndShutdown(); }
    Qorm::AssetRegister assets;
};

struct Fixture
{
    Fixture()
    {
        QormUndoStack::instance()->clear();
        sequence = captureSequence();
        model.setSequence(sequence);
        sort.sequence = sequence;
        sort.setSourceModel(&model);
        sort.sort(Markers::MarkersModel::ColumnTime);
    }
    ~Fixture() { QormUndoStack::instance()->clear(); }

    // A marker frames after the sequence's start; its local id.
    int add(qint64 frames, const QString &comment, const QColor &colour = QColor(255, 0, 0))
    {
        const Markers::MarkerListEntry entry(SequenceTest::frame(90000 + frames), comment, colour);
        return model.addEntry(entry, -1);
    }

    QModelIndex cell(int id, int column) const { return sort.mapFromSource(model.indexForEntry(id, column)); }
    Markers::MarkerListEntry entry(int id) const { return list.byID(id); }

    // The view indexes of the markers, column 0, as the panel hands them out.
    QModelIndexList rowsOf(const QList<int> &ids) const
    {
        QModelIndexList rows;
        for (int id : ids)
            rows << cell(id, 0);
        return rows;
    }

    QormUndoStack *stack() const { return QormUndoStack::instance(); }
    QStringList steps() const { return stepTexts(); }

    Assets assets;
    Qorm::SequencePtr sequence;
    Markers::MarkersModel model;
    Markers::MarkersSortModel sort;
    ModelMarkerList list {&model};
    SelectingDelegate delegate;
};

} // namespace MarkersDelegateTest
