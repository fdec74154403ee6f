#pragma once

// A markers panel on a host widget showing a stored sequence whose markers come from the metadata
// stand-in (which also serves the current template), with modal calls the test answers. The
// sequence has one entry of ten hours and ten minutes at 25 fps, so its timeline runs from
// 00:00:00:00 and a marker's time is its frame in the clip.

#include "ScriptedModalCalls.h"
#include "SequenceTestClips.h"
#include "StandInTemplates.h"

#include "app/markers/Panel.h"
#include "app/markers/PanelPrivate.h"
#include "model/assets/AssetRegister.h"
#include "model/markers/MarkerList.h"
#include "model/sequences/Sequence.h"
#include "model/undo/QormUndoStack.h"
#include "records/projects/SequenceMarkerData.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QUuid>
#include <QWidget>

#include <memory>

namespace MarkersPanelTest {

inline Media::Timecode tc(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    return Media::Timecode(
        parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), SequenceTest::rate25());
}

inline const QString &markersCollection()
{
    static const QString name = QStringLiteral("sequence_markers");
    return name;
}

// The stand-in and the register the sequences live in, for a whole test program.
class Environment
{
public:
    bool start()
    {
        if (!templates.start())
            return false;
        TestMetadataService &service = templates.service();
        service.setIdKey(markersCollection(), QStringLiteral("sequence_marker_id"));
        service.setUuidKey(markersCollection(), QStringLiteral("sequence_marker_uuid"));
        service.addListFilter(markersCollection(), QStringLiteral("sequence_id"));
        assets = std::make_unique<Qorm::AssetRegister>();
        // Nothing loads or writes the sequences behind the tests' backs.
        assets->finaliseUpdatesAndShutdown();
        SequenceTest::ClipSpec spec;
        spec.frames = frames;
        clip = SequenceTest::makeClip(spec);
        return true;
    }
    void stop()
    {
        clip.reset();
        assets.reset();
        templates.stop();
    }

    StandInTemplates::Service templates;
    std::unique_ptr<Qorm::AssetRegister> assets;
    Qorm::ClipPtr clip;
    // Ten hours and ten minutes.
    const qint64 frames = qint64(25) * 60 * 610;
};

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
    // Each fixture's sequence has an id of its own: the markers of earlier tests stay away.
    Fixture(Environment &environment, const QStringList &times, bool bind = true)
        : env(environment)
        , sequenceID(nextSequenceID())
    {
        host.resize(600, 400);
        for (int i = 0; i < times.size(); ++i)
            putMarker(times.at(i), QStringLiteral("m%1").arg(i + 1));
        sequence = storedSequence();
        // The commands reach the panel as the process's marker list.
        Markers::MarkerList::setInstance(&panel);
        panel.setModalCalls(&calls);
        if (bind)
            bindSequence();
    }
    // Shows the sequence and waits for its markers, which are read in the background.
    bool bindSequence()
    {
        panel.setSequence(sequence);
        return QTest::qWaitFor([this] { return !d()->model->isLoading(); }, 10000);
    }
    ~Fixture()
    {
        // Commands left on the stack reach the panel through the process's marker list.
        QormUndoStack::instance()->clear();
    }

    static int nextSequenceID()
    {
        static int id = 100;
        return ++id;
    }

    Qorm::SequencePtr storedSequence() const
    {
        Qorm::SequencePtr stored(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, sequenceID));
        Qorm::SequenceEntry entry(env.clip, SequenceTest::frame(0), SequenceTest::frame(env.frames - 1));
        entry.setDatabaseEntryID(entryID);
        entry.setIndexInSequence(sequenceID, 0);
        stored->insertEntry(entry, -1);
        return stored;
    }

    // A stored marker at that timeline time; its database id.
    int putMarker(const QString &time, const QString &comment, const QColor &colour = Qt::red)
    {
        static int id = 1000;
        Qorm::SequenceMarkerData record;
        record.setDatabaseEntryID(++id);
        record.setUuid(QUuid::createUuid());
        record.setSequenceID(sequenceID);
        record.setSequenceEntryID(entryID);
        record.setTimeInSequenceEntry(tc(time));
        record.setComment(comment);
        record.setColor(colour);
        env.templates.service().put(markersCollection(), id, record.toJSON(0).toMap());
        return id;
    }

    Markers::Panel::PanelPrivate *d() const { return panel.impl(); }
    QTableView *table() const { return d()->loggingTableView; }

    // The comments of the table's rows, top to bottom.
    QStringList comments() const
    {
        QStringList all;
        for (int row = 0; row < panel.count(); ++row)
            all << panel.at(row).comment;
        return all;
    }

    QStringList selectedComments() const
    {
        QStringList selected;
        for (const Markers::MarkerListEntry &entry : panel.currentEntryList())
            selected << entry.comment;
        selected.sort();
        return selected;
    }

    // The table row of the marker with that comment; -1 when none.
    int rowOf(const QString &comment) const { return comments().indexOf(comment); }

    void selectRows(const QList<int> &rows)
    {
        QItemSelectionModel *selection = table()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(table()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : panel.selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    Environment &env;
    const int sequenceID;
    const int entryID = 501;
    QWidget host;
    ScriptedModalCalls calls;
    Qorm::SequencePtr sequence;
    Markers::Panel panel {nullptr, &host};
};

} // namespace MarkersPanelTest
