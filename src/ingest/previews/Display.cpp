/*
 * Refuses the transport and record commands with a logged warning and carries the opening state
 * and socket installation that derived live previews share. A derived preview calls
 * setOpening(true) while its sockets are on their way, then installSockets() with the pair, then
 * setOpening(false). Time and rate are read from the installed socket input.
 */
#include "ingest/previews/Display.h"

#include "LibraryLogging.h"
#include "playback/inputs/SocketInput.h"

namespace Ingest {

namespace {

void displayOnly()
{
    qCWarning(lcLibrary) << "Display only";
}

} // namespace

Display::Display(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

Display::~Display()
{
    // Clears the busy text of a preview destroyed in mid-opening; the widget outlives it and would
    // keep the text.
    if (m_opening && widget())
        widget()->setBusyText(QString());
}

Media::Timecode Display::currentTime() const
{
    // The cast yields null with no input or one of another kind, and the base then answers.
    if (const auto *socketInput = dynamic_cast<const SocketInput *>(input()))
        return socketInput->get_timecode();
    return ControlInterface::currentTime();
}

Media::FrameRate Display::frameRate() const
{
    if (const auto *socketInput = dynamic_cast<const SocketInput *>(input()))
        return socketInput->get_framerate();
    return Media::FrameRate();
}

void Display::toStart()
{
    displayOnly();
}

void Display::toEnd()
{
    displayOnly();
}

void Display::rewind()
{
    displayOnly();
}

void Display::forward()
{
    displayOnly();
}

void Display::framesBack(int)
{
    displayOnly();
}

void Display::framesForward(int)
{
    displayOnly();
}

void Display::stop()
{
    displayOnly();
}

void Display::play()
{
    displayOnly();
}

void Display::shuttle(double)
{
    displayOnly();
}

void Display::seek(const Media::Timecode &)
{
    displayOnly();
}

void Display::jog(int)
{
    displayOnly();
}

bool Display::record()
{
    displayOnly();
    return false;
}

void Display::setOpening(bool opening)
{
    // Repeated calls are harmless: text and signal follow real changes only.
    if (opening == m_opening)
        return;
    m_opening = opening;
    if (MediaPlayerWidget *shown = widget())
        shown->setBusyText(opening ? tr("Opening the live picture\u2026") : QString());
    emit openingChanged(opening);
}

void Display::installSockets(QTcpSocket *video, QTcpSocket *audio)
{
    // The input goes in before the loop starts, so the loop finds it.
    setInputWithoutDelayFilter(new SocketInput(video, audio));
    setInFrame(0);
    setOutFrame(0);
    setDuration(0);
    if (MediaPlayerWidget *shown = widget())
        shown->startLoop();
}

} // namespace Ingest
