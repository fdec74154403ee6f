/*
 * Joins one frame input to one display widget and translates between input positions and absolute
 * clip frames. Queries add the start frame to the position shown; in and out points are checked
 * against the range set by the derived player. Much of it is default behaviour that derived
 * players override, the frame rate above all. The input is deleted here, so the widget has to let
 * go of the control before the input is replaced or dropped.
 */
#include "playback/players/ControlInterface.h"
#include "LibraryLogging.h"

#include "playback/inputs/FrameInput.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/PlaybackSettings.h"
#include "util/settings/Settings.h"

#include <QDebug>

ControlInterface::ControlInterface(MediaPlayerWidget *widget, QObject *parent)
    : PreviewInterface(parent)
    , m_widget(widget)
{
    // SLOT() names the slot as text that is looked up at run time, so renaming
    // onAspectRatioChanged() would still compile but break this connection.
    Settings::instance()->connectValueChanged(
        Settings::Key(PlaybackSettings::displayAspectRatioKey()), this, SLOT(onAspectRatioChanged()));
    // The widget's pictures are this control's while it drives the widget.
    if (widget)
        connect(widget, &MediaPlayerWidget::pictureShown, this, [this] {
            // Several controls may be connected to one widget; the one it is attached to reports
            // the picture.
            if (m_widget && m_widget->controlInterface() == this)
                emit frameShown();
        });
}

// The widget is held in a QPointer: if it was destroyed first it reads as null and is skipped.
ControlInterface::~ControlInterface()
{
    qCDebug(lcLibrary) << "ControlInterface DTOR >>";
    // The player thread must not read a control half gone: it lets go between two steps.
    if (m_widget && m_widget->controlInterface() == this)
        m_widget->setControlInterface(nullptr);
    // Not the virtual reset: the derived part is gone already.
    ControlInterface::reset();
    qCDebug(lcLibrary) << "ControlInterface DTOR <<";
}

QImage ControlInterface::getImage() const
{
    return m_widget ? m_widget->getImage() : QImage();
}

Media::Timecode ControlInterface::currentTime() const
{
    if (!haveInput())
        return Media::Timecode();
    // Start frame 90000 and position 50 at 25 frames per second give frame 90050, or 01:00:02:00.
    return Media::Timecode::fromFrameCount(m_startFrame + shownPosition(), frameRate());
}

bool ControlInterface::haveTransportControl() const
{
    return true;
}

void ControlInterface::setAspectRatio(const Media::AspectRatio &ratio)
{
    if (m_widget)
        m_widget->setAspectRatio(ratio);
}

bool ControlInterface::inSync() const
{
    return true;
}

int ControlInterface::loopDelay() const
{
    return 0;
}

Media::FrameRate ControlInterface::frameRate() const
{
    // currentTime() and startTime() count with this rate, so a player that has an input needs to
    // override it.
    return Media::FrameRate();
}

void ControlInterface::setImageScaling(bool scaling)
{
    if (m_widget)
        m_widget->setImageScaling(scaling);
}

void ControlInterface::setInputSpeed(double) { }

void ControlInterface::shutdown() { }

int ControlInterface::position() const
{
    return m_input ? m_input->pos() : -1;
}

int ControlInterface::shownPosition() const
{
    return position();
}

void ControlInterface::seek(int n, bool relative)
{
    if (!m_input)
        return;
    // The range is not checked here and the input's answer is dropped. From position 10, a
    // relative -3 asks for 7.
    m_input->seek(relative ? m_input->pos() + n : n);
}

Media::Frame ControlInterface::getFrame()
{
    return m_input ? m_input->getFrame() : Media::Frame();
}

Media::Timecode ControlInterface::startTime() const
{
    if (!haveInput())
        return Media::Timecode();
    return Media::Timecode::fromFrameCount(m_startFrame, frameRate());
}

qint64 ControlInterface::currentFrame() const
{
    return haveInput() ? m_startFrame + shownPosition() : -1;
}

QString ControlInterface::stateAsString(PreviewInterface::State state)
{
    switch (state) {
    case Stopped:
        return tr("stopped");
    case Playing:
        return tr("playing");
    case Rewinding:
        return tr("rewinding");
    case FastForwarding:
        return tr("fast forwarding");
    case Recording:
        return tr("recording");
    case Invalid:
        // Leaves the switch for the shared fallback, which also serves values outside the enum.
        break;
    }
    return QStringLiteral("invalid");
}

void ControlInterface::singleFrameBack()
{
    framesBack(1);
}

void ControlInterface::singleFrameForward()
{
    framesForward(1);
}

void ControlInterface::jog(int) { }

// The player thread must no longer be reading the input when this runs. Afterwards endFrame() is
// -1, the mark of an empty range.
void ControlInterface::reset()
{
    delete m_input;
    m_input = nullptr;
    m_inFrame = 0;
    m_outFrame = 0;
    m_startFrame = 0;
    m_duration = 0;
}

void ControlInterface::setInTime(const Media::Timecode &time)
{
    const qint64 frame = time.totalFrames();
    // For frames 100 to 149, a time outside the range, or on the last frame, puts the in point
    // back to 100. With the out point at 130, 120 is taken as it is and 140 becomes 130.
    if (frame < m_startFrame || frame >= endFrame()) {
        m_inFrame = m_startFrame;
        return;
    }
    m_inFrame = qMax(m_startFrame, qMin(frame, m_outFrame));
    qCDebug(lcLibrary) << "Set in frame:" << m_inFrame;
}

void ControlInterface::setOutTime(const Media::Timecode &time)
{
    const qint64 frame = time.totalFrames();
    // The mirror case: the first frame is refused and the last accepted. With the in point at 125,
    // 120 becomes 125.
    if (frame <= m_startFrame || frame > endFrame()) {
        m_outFrame = endFrame();
        return;
    }
    m_outFrame = qMax(frame, m_inFrame);
    qCDebug(lcLibrary) << "Set out frame:" << m_outFrame;
}

void ControlInterface::setStartTime(const Media::Timecode &time)
{
    // endFrame() is computed from this, so the range moves as a whole and keeps its duration.
    m_startFrame = time.totalFrames();
    m_inFrame = m_startFrame;
}

void ControlInterface::onAspectRatioChanged()
{
    if (m_widget)
        m_widget->setAspectRatio(PlaybackSettings::displayAspectRatio());
}

void ControlInterface::setInputWithoutDelayFilter(FrameInput *input)
{
    // Without this check, passing the current input again would delete it and then keep the
    // dangling pointer.
    if (input == m_input)
        return;
    delete m_input;
    m_input = input;
}
