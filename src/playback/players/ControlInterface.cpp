#include "playback/players/ControlInterface.h"

#include "playback/players/MediaPlayerWidget.h"

ControlInterface::ControlInterface(MediaPlayerWidget *widget, QObject *parent)
    : PreviewInterface(parent)
    , m_widget(widget)
{
}

ControlInterface::~ControlInterface() = default;

QImage ControlInterface::getImage() const
{
    return m_widget ? m_widget->getImage() : QImage();
}

Media::Timecode ControlInterface::currentTime() const
{
    return Media::Timecode();
}

void ControlInterface::reset() { }
