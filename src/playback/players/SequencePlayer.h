#pragma once

#include "model/sequences/Sequence.h"
#include "playback/players/FilePlayer.h"

// Plays the entries of a sequence one after another as one timeline. One per-clip player
// serves each entry: a proxy streamer or a local file player, or an image player that shows a
// placeholder where neither can. Per-clip players are made on demand (by default in a thread of
// their own), shared by the entries of one clip and kept up to "maximum-player-count"; a proxy
// that could not be opened (its server stopped, say) is tried again every 2 s on that thread, also
// when players are otherwise made on the GUI thread, until it opens or its entry goes; near the
// end of an entry the next one's player is prepared, and the clip frame on screen stays when the
// sequence is edited. The player thread drives it through the controller operations; everything
// else runs on the GUI thread.
class SequencePlayer : public FilePlayer
{
    Q_OBJECT

public:
    SequencePlayer(MediaPlayerWidget *widget, QObject *parent);
    ~SequencePlayer() override;

    // Of the player serving the position (the placeholder where none does).
    bool haveInput() const override;
    // True, except once after each restore of the position, when it is the opposite of the
    // answer before, so that the thread shows the picture again.
    bool inSync() const override;
    FrameInput *input() override;
    const FrameInput *input() const override;
    // Frames from the first frame of the first entry, where reading is.
    int position() const override;
    // Of the picture getFrame() gave last: up to 7 frames before position() at normal speed.
    int shownPosition() const override;
    void seek(int n, bool relative) override;
    void shutdown() override;
    // At normal speed the picture is that of up to 7 frames earlier, the sound the current one.
    // Where reading stops (the end), the pictures read ahead still come, one a call, in silence.
    // Play at another speed starts from the picture shown last.
    Media::Frame getFrame() override;
    // Whether the picture getFrame() gave last is a card (a clip opening or without media).
    bool showsCard() const override;
    // From the player of the entry at that time, at its position in the entry's clip.
    void readPicture(const Media::Timecode &time) override;
    void setInputSpeed(double speed) override;

    Qorm::SequencePtr sequence() const;
    // The per-clip players alive now and the settings in force, for the panels and tests.
    QList<FilePlayer *> players() const;
    FilePlayer *playerOfEntry(int index) const;
    FilePlayer *placeholder() const;
    int maximumPlayers() const;
    bool preroll() const;
    bool asyncCreation() const;

    using FilePlayer::seek;

public slots:
    // Resets, then plays the sequence; a null or invalid one gives the invalid state.
    virtual void setSequence(Qorm::SequencePtr sequence);
    // Lets go of the sequence's entries and players; the sequence stays set.
    void reset() override;

private:
    class SequencePlayerPrivate;
    SequencePlayerPrivate *d;
};
