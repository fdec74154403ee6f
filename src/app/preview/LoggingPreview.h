#pragma once

#include "media/audio/AudioLevels.h"
#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"
#include "model/preview/PreviewInterface.h"
#include "model/sequences/Sequence.h"
#include "records/ingestserver/CaptureDescription.h"

#include <QWidget>

class LiveIngestSources;
class ModalCalls;
class Preview;
class PreviewPlayers;
class Timeline;
class TimelineSlider;

namespace Logging {

// The levels of the user's audio meters from the setting "audio-levels": comma-separated parts,
// each a number clamped to 0..1 (a part that is no number counts as 1); no channels when empty.
Media::AudioLevels audioLevels();

// The main window's picture panel: the media player with two level meters above it, the time
// display and eight transport buttons below it, driven by one preview controller. It plays a
// sequence built from what the user chose (file logging) or the live picture of a capture (live
// logging), and ties the main window's timeline slider to the player through a timeline
// controller. GUI thread only; what it asks of servers runs elsewhere.
class Preview : public QWidget
{
    Q_OBJECT

public:
    class PreviewPrivate;

    // The players, the message seam and the ingest servers are the real ones unless given.
    explicit Preview(TimelineSlider *slider, QWidget *parent = nullptr, PreviewPlayers *players = nullptr,
        ModalCalls *calls = nullptr, LiveIngestSources *sources = nullptr);
    ~Preview() override;

    void setSequence(Qorm::SequencePtr sequence);
    // A capture of a server without an own session is looked up on the REST servers off the GUI
    // thread; its live picture comes once they have answered. A capture whose server is not
    // known yet, or knows no source for it yet, is asked for again whenever the servers change.
    void setCapture(const CaptureDescription &capture);
    // The REST servers are being asked for the current capture's preview; the picture shows a
    // busy cursor meanwhile.
    bool isLookingUpLivePreview() const;
    // The current capture has no live picture yet and waits for its server; the picture shows a
    // busy cursor meanwhile.
    bool isWaitingForLivePreview() const;
    // Ends both live previews; the main window calls it when it closes.
    void shutdown();
    PreviewInterface *previewInterface() const;
    Timeline *timeline() const;
    Media::Timecode currentTime() const;
    void setAspectRatio(const Media::AspectRatio &ratio);
    // The controller itself, for the main window's playback choices.
    ::Preview *controller() const;

private slots:
    void onAudioLevelsChanged(Media::AudioLevels levels);
    void onCurrentTimecodeChanged(Media::Timecode time);
    void onPlayerStateChanged(PreviewInterface::State state);
    void onUserInteractionInProgress(bool inProgress);
    void onBeginClicked();
    void onRewindClicked();
    void onFrameBackClicked();
    void onStopClicked();
    void onPlayClicked();
    void onFrameFwdClicked();
    void onForwardClicked();
    void onEndClicked();
    void onTimelineSetCurrentTimecode(Media::Timecode time);

private:
    PreviewPrivate *d;
};

} // namespace Logging
