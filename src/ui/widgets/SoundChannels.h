#pragma once

#include <QWidget>

class AudioChannel;

// The meters, channel labels, gain sliders and on/off toggles of a two-channel source, one
// column per channel. Slider and toggle changes become the meters' multipliers and greyed-out
// looks, reported with levelsChanged().
class SoundChannels : public QWidget
{
    Q_OBJECT
public:
    class SoundChannelsPrivate;

    explicit SoundChannels(QWidget *parent = nullptr);
    ~SoundChannels() override;

    // The source's channel numbers; a negative one (a mono source) shows "M" over both columns.
    void setChannelInfo(int left, int right);
    void setAudioLevels(double left, double right);
    // For each channel 0 while its toggle is off, else its slider's share of the maximum.
    void multipliers(double &left, double &right) const;
    // Enables or disables each channel's slider and toggle, and checks its toggle with it.
    using QWidget::setEnabled;
    void setEnabled(bool left, bool right);
    void enabled(bool &left, bool &right) const;
    // The user's on/off of each enabled channel; emits nothing.
    void setUserEnabled(bool left, bool right);
    void userEnabled(bool &left, bool &right) const;
    // Both channels disabled and both sliders back to 100.
    void reset();
    void setSlidersVisible(bool visible);
    void setTogglesVisible(bool visible);

    AudioChannel *meter(int channel) const;

signals:
    // The effective gains or greyed-out states changed.
    void levelsChanged();

private:
    SoundChannelsPrivate *d;
};
