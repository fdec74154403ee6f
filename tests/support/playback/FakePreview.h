/*
 * Stands in for a preview in tests, with no media behind it. Queries are answered straight from
 * public fields that the test writes, while transport and recording commands only append a line to
 * one shared list and leave the playback state as it was, so play() does not make isPlaying()
 * true. A test moves the state itself through the change functions, which store a value and then
 * emit the matching signal.
 */
#pragma once

#include "model/preview/PreviewInterface.h"

#include <QStringList>

// A preview that shows what the test sets and notes every command it is given ("framesForward
// 10", "chunkNow null", ...), so tests can tell what a caller asked.
class FakePreview : public PreviewInterface
{
public:
    using PreviewInterface::PreviewInterface;

    QImage getImage() const override { return image; }
    bool showsCard() const override { return card; }
    Media::Timecode currentTime() const override { return time; }
    bool canRecord() const override { return recordable; }
    bool haveTransportControl() const override { return transportControl; }
    bool isReadOnly() const override { return readOnly; }
    bool isIngest() const override { return ingest; }
    PreviewInterface::State state() const override { return playState; }
    // Derived from playState, as isRecording() is, so the two can't both be true or disagree with
    // state().
    bool isPlaying() const override { return playState == Playing; }
    bool isRecording() const override { return playState == Recording; }
    double speed() const override { return playSpeed; }
    void setAspectRatio(const Media::AspectRatio &ratio) override
    {
        aspectRatio = ratio;
        calls << QStringLiteral("setAspectRatio");
    }

    void toStart() override { calls << QStringLiteral("toStart"); }
    void toEnd() override { calls << QStringLiteral("toEnd"); }
    void rewind() override { calls << QStringLiteral("rewind"); }
    void forward() override { calls << QStringLiteral("forward"); }
    void framesBack(int n) override { calls << QStringLiteral("framesBack %1").arg(n); }
    void framesForward(int n) override { calls << QStringLiteral("framesForward %1").arg(n); }
    void stop() override { calls << QStringLiteral("stop"); }
    void play() override { calls << QStringLiteral("play"); }
    // The number is written in its short form: 1.5 gives "shuttle 1.5" and 2.0 gives "shuttle 2".
    // playSpeed keeps its value.
    void shuttle(double speed) override { calls << QStringLiteral("shuttle %1").arg(speed); }
    bool startRecord() override
    {
        calls << QStringLiteral("startRecord");
        // The answer depends on recordable alone, and playState is not touched; a test that needs
        // isRecording() afterwards calls changeState(Recording).
        return recordable;
    }
    bool stopRecord() override
    {
        calls << QStringLiteral("stopRecord");
        return playState == Recording;
    }
    bool chunkNow(const Media::Timecode &at) override
    {
        // Logged before the state is looked at, so a refused call shows in the list too.
        calls << QStringLiteral("chunkNow ") + timeText(at);
        return playState == Recording;
    }
    void seek(const Media::Timecode &at) override { calls << QStringLiteral("seek ") + timeText(at); }
    // The test answers with pictureRead.
    void readPicture(const Media::Timecode &at) override { calls << QStringLiteral("readPicture ") + timeText(at); }
    void setInTime(const Media::Timecode &at) override { calls << QStringLiteral("setInTime ") + timeText(at); }
    void setOutTime(const Media::Timecode &at) override { calls << QStringLiteral("setOutTime ") + timeText(at); }
    void setStartTime(const Media::Timecode &at) override { calls << QStringLiteral("setStartTime ") + timeText(at); }

    // The state as a player changes it: stored, then announced.
    void changeState(PreviewInterface::State state)
    {
        // Stored before the signal, so a directly connected slot that calls state() reads the new
        // value. Setting the same state again still emits.
        playState = state;
        emit stateChanged(state);
    }
    void changeCanRecord(bool can)
    {
        recordable = can;
        emit canRecordChanged(can);
    }
    void changeControl(bool control)
    {
        transportControl = control;
        emit controlChanged(control);
    }

    QImage image;
    // The picture is a card of the preview's own, not a frame.
    bool card = false;
    Media::Timecode time;
    // While this is Invalid, stopRecord() and chunkNow() answer false.
    PreviewInterface::State playState = Invalid;
    bool recordable = false;
    bool transportControl = true;
    bool readOnly = false;
    bool ingest = false;
    double playSpeed = 0.0;
    Media::AspectRatio aspectRatio;
    // In call order and never emptied here; a test that checks one step clears it first.
    QStringList calls;

private:
    static QString timeText(const Media::Timecode &at)
    {
        // A null time gets a fixed word, so a command given without a time can be told from one at
        // zero.
        return at.isNull() ? QStringLiteral("null") : at.toString(Media::Timecode::FormatColon);
    }
};
