#pragma once

// One main window for a whole test, offscreen over map settings stores, its logging panel over an
// in-memory provider, and its preview panel replaced by one whose players are fakes: the sequence
// player plays at the time and speed the test sets.

#include "FakePreviewPlayers.h"
#include "LogFixtures.h"
#include "MapSettingsStore.h"
#include "MemoryLogProvider.h"

#include "app/logging/Panel.h"
#include "app/mainwindow/Zuredi.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/preview/LoggingPreview.h"
#include "model/undo/QormUndoStack.h"
#include "records/assets/ClipData.h"
#include "records/assets/VideoEssenceData.h"

#include <QGridLayout>
#include <QPointer>
#include <QTemporaryDir>

namespace MainWindowTest {

using LogFixtures::tc;

class TimedSequence : public FakePlayers::Sequence
{
public:
    using FakePlayers::Sequence::Sequence;
    Media::Timecode currentTime() const override { return time; }
    double speed() const override { return playSpeed; }
    void seek(const Media::Timecode &at) override { seeks << at.toString(Media::Timecode::FormatColon); }

    Media::Timecode time;
    double playSpeed = 0.0;
    QStringList seeks;
};

class Makers : public FakePlayers::Makers
{
public:
    explicit Makers(FakePlayers::Script *script)
        : FakePlayers::Makers(script)
        , m_script(script)
    {
    }
    SequencePlayer *makeSequencePlayer(MediaPlayerWidget *widget, QObject *parent) override
    {
        return timed = new TimedSequence(m_script, QStringLiteral("sequence"), widget, parent);
    }
    QPointer<TimedSequence> timed;

private:
    FakePlayers::Script *m_script;
};

// A clip of ten minutes from 10:00:00:00 at 25 frames per second; with a capture id, its entries
// can be stored.
inline Qorm::ClipPtr clip(int id = 7100, int captureID = -1)
{
    Qorm::ClipData data;
    data.setClipID(id);
    if (captureID != -1)
        data.capture().setCaptureID(captureID);
    data.metaData().setClipName(QStringLiteral("clip %1").arg(id));
    Qorm::VideoEssenceData video;
    video.setFrameRate(LogFixtures::rate25);
    video.setTimecodeStart(tc(QStringLiteral("10:00:00:00")));
    video.setTimecodeEnd(tc(QStringLiteral("10:09:59:24")));
    data.setVideoEssence({video});
    data.clearDirty();
    return Qorm::Clip::getClip(data);
}

struct Fixture
{
    Fixture()
        : makers(&script)
    {
        // The logging panel's journal of unsent entries goes to the data folder: this fixture's own.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
        window = new Zuredi;
        d = window->privateObject();
        panel = Logging::Panel::instance();
        panel->setLogDataProviderInterface(provider);
        // The window's own preview gives way to one over the fake players.
        delete d->capturePreview;
        preview = new Logging::Preview(d->timelineSlider, d->previewView, &makers);
        d->capturePreview = preview;
        d->playerActions.setInterface(preview->previewInterface());
    }
    ~Fixture()
    {
        QormUndoStack::instance()->clear();
        // A window the test closed is gone with its panel.
        if (window)
            panel->setLogDataProviderInterface(nullptr);
        Logging::LogList::setInstance(nullptr);
        delete window;
        Settings::instance()->setDefaultStoreType(Settings::LocalStore);
        Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
    }

    // File logging over a fresh clip, the player at the time given.
    void chooseClip(const QString &now = QStringLiteral("10:00:05:00"), int captureID = -1)
    {
        QormUndoStack::instance()->clear();
        d->onEntryChosen(AssetEntry(clip(++clipId, captureID)));
        setTime(now);
    }
    void setTime(const QString &now)
    {
        // The player's time as the preview hears it.
        QMetaObject::invokeMethod(preview, "onCurrentTimecodeChanged", Q_ARG(Media::Timecode, tc(now)));
        if (makers.timed)
            makers.timed->time = tc(now);
    }
    Logging::LogListEntry last() const
    {
        return panel->count() ? panel->at(panel->count() - 1) : Logging::LogListEntry();
    }

    QTemporaryDir dataHome;
    MapSettingsStores stores;
    std::shared_ptr<MemoryLogProvider> provider = std::make_shared<MemoryLogProvider>();
    FakePlayers::Script script;
    Makers makers;
    QPointer<Zuredi> window;
    Zuredi::ZurediPrivate *d = nullptr;
    Logging::Panel *panel = nullptr;
    Logging::Preview *preview = nullptr;
    int clipId = 7100;
};

} // namespace MainWindowTest
