/*
 * Supplies the defaults a player falls back on: queries answer no, zero or Invalid, and commands
 * do nothing. Only the two questions about playing and recording compute something, and they do so
 * from the virtual state().
 */
#include "model/preview/PreviewInterface.h"

// The static makes the registration run once, with the first preview built. The registered name
// must match the type as the stateChanged signal spells it.
PreviewInterface::PreviewInterface(QObject *parent)
    : QObject(parent)
{
    // Previews living in other threads reach the GUI through queued connections.
    static const int stateType = qRegisterMetaType<PreviewInterface::State>("PreviewInterface::State");
    Q_UNUSED(stateType)
}

PreviewInterface::~PreviewInterface() = default;

bool PreviewInterface::showsCard() const
{
    return false;
}

void PreviewInterface::readPicture(const Media::Timecode &) { }

PreviewInterface::State PreviewInterface::state() const
{
    return Invalid;
}

bool PreviewInterface::canRecord() const
{
    return false;
}

bool PreviewInterface::haveTransportControl() const
{
    return false;
}

bool PreviewInterface::isReadOnly() const
{
    return false;
}

bool PreviewInterface::isIngest() const
{
    return false;
}

bool PreviewInterface::isPlaying() const
{
    // The state is read once, so all four comparisons see the same value. A player that overrides
    // state() gets the right answer here and in isRecording() without overriding them.
    const State now = state();
    return now == Playing || now == Rewinding || now == FastForwarding || now == Recording;
}

bool PreviewInterface::isRecording() const
{
    return state() == Recording;
}

double PreviewInterface::speed() const
{
    return 0.0;
}

void PreviewInterface::setAspectRatio(const Media::AspectRatio &) { }

void PreviewInterface::toStart() { }

void PreviewInterface::toEnd() { }

void PreviewInterface::rewind() { }

void PreviewInterface::forward() { }

void PreviewInterface::framesBack(int) { }

void PreviewInterface::framesForward(int) { }

void PreviewInterface::stop() { }

void PreviewInterface::play() { }

void PreviewInterface::shuttle(double) { }

// False tells the caller that nothing started; stopRecord and chunkNow refuse in the same way.
bool PreviewInterface::startRecord()
{
    return false;
}

bool PreviewInterface::stopRecord()
{
    return false;
}

bool PreviewInterface::chunkNow(const Media::Timecode &)
{
    return false;
}

void PreviewInterface::seek(const Media::Timecode &) { }

void PreviewInterface::setInTime(const Media::Timecode &) { }

void PreviewInterface::setOutTime(const Media::Timecode &) { }

void PreviewInterface::setStartTime(const Media::Timecode &) { }
