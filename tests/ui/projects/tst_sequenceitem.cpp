// A sequence's row in the project tree: its tooltip names the clips that are offline, and those
// names come from other users, the server and cards.
#include "MarkupNames.h"
#include "SequenceTestClips.h"

#include "model/assets/AssetRegister.h"
#include "model/sequences/Sequence.h"
#include "ui/projects/ProjectTreeItems.h"

#include <QtTest>

#include <memory>

class TestSequenceItem : public QObject
{
    Q_OBJECT

private slots:
    void offlineNamesAsWritten_data() { MarkupNames::addRows(); }

    void offlineNamesAsWritten()
    {
        QFETCH(QString, name);
        Qorm::AssetRegister assets;
        assets.finaliseUpdatesAndShutdown();
        SequenceTest::ClipSpec spec;
        spec.id = 801;
        spec.name = name;
        // No media space holds it: offline.
        const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(clip, SequenceTest::frame(0), SequenceTest::frame(24), -1);
        ProjectTree::SequenceItem item(nullptr, Qorm::ProjectEntryData(), sequence);
        VERIFY_SHOWN_AS_WRITTEN(
            item.data(0, Qt::ToolTipRole).toString(), QStringLiteral("One or more files are Offline (%1).").arg(name));
    }
};

QTEST_MAIN(TestSequenceItem)
#include "tst_sequenceitem.moc"
