/*
 * Lays out two audio channels as columns of a grid, each with a level meter, a label, a gain
 * slider and an on/off toggle. Slider and toggle combine into a multiplier per channel, which the
 * owner can read with multipliers() when levelsChanged arrives. A moved slider also hands the
 * multipliers to the meters, while a clicked toggle greys its meter out. Two states are kept
 * apart: whether a channel is enabled, set by code and read from the slider, and whether the user
 * has it on, read from the toggle.
 */
#include "ui/widgets/SoundChannels.h"

#include "ui/widgets/AudioChannel.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/LevelSlider.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Index 0 is the left channel and 1 the right. Many methods name both indexes outright, so this
// number cannot be changed alone.
const int gChannels = 2;

} // namespace

class SoundChannels::SoundChannelsPrivate : public QObject
{
    Q_OBJECT
public:
    explicit SoundChannelsPrivate(SoundChannels *owner);

    SoundChannels *strip;
    int channelNumbers[gChannels] = {0, 0};
    bool channelsSet = false;
    QLabel *labels[gChannels] = {};
    AudioChannel *meters[gChannels] = {};
    LevelSlider *sliders[gChannels] = {};
    ImageButton *toggles[gChannels] = {};
    QGridLayout *grid;

public slots:
    void onLevelSliderValueChanged();
    void onAudioToggleChanged();
};

SoundChannels::SoundChannelsPrivate::SoundChannelsPrivate(SoundChannels *owner)
    : QObject(owner)
    , strip(owner)
    , grid(new QGridLayout(owner))
{
    grid->setHorizontalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int channel = 0; channel < gChannels; ++channel) {
        meters[channel] = new AudioChannel(owner);
        labels[channel] = new QLabel(owner);
        sliders[channel] = new LevelSlider(owner);
        sliders[channel]->setAccessibleName(
            channel == 0 ? SoundChannels::tr("Left gain") : SoundChannels::tr("Right gain"));
        toggles[channel] = new ImageButton(owner);
        toggles[channel]->setCheckable(true);
        toggles[channel]->setChecked(true);
        toggles[channel]->setPressedImage(QPixmap(QStringLiteral(":/icons/audio-on")));
        toggles[channel]->setDisabledImage(QPixmap(QStringLiteral(":/icons/audio-disabled")));
        toggles[channel]->setImage(QPixmap(QStringLiteral(":/icons/audio-off")));
        toggles[channel]->setAccessibleName(
            channel == 0 ? SoundChannels::tr("Left channel on") : SoundChannels::tr("Right channel on"));
        // The left meter is pushed right and the right one left; with no spacing between the
        // columns they stand together as a pair.
        grid->addWidget(meters[channel], 0, channel, channel == 0 ? Qt::AlignRight : Qt::AlignLeft);
        // setChannelInfo puts the labels back into this same row, so the two must change together.
        grid->addWidget(labels[channel], 1, channel, Qt::AlignHCenter);
        grid->addWidget(sliders[channel], 2, channel, Qt::AlignHCenter);
        grid->addWidget(toggles[channel], 3, channel, Qt::AlignHCenter);
        connect(
            sliders[channel], &QAbstractSlider::valueChanged, this, &SoundChannelsPrivate::onLevelSliderValueChanged);
        // clicked comes only from the user, not from setChecked, so switching the toggles from
        // code does not emit levelsChanged. The slider's valueChanged above also follows a
        // setValue from code.
        connect(toggles[channel], &QAbstractButton::clicked, this, &SoundChannelsPrivate::onAudioToggleChanged);
    }
}

// Either slider refreshes both meters. The toggles count as well: a channel that is off gives its
// meter 0 wherever the slider stands.
void SoundChannels::SoundChannelsPrivate::onLevelSliderValueChanged()
{
    double left = 0;
    double right = 0;
    strip->multipliers(left, right);
    meters[0]->setMultiplier(left);
    meters[1]->setMultiplier(right);
    emit strip->levelsChanged();
}

void SoundChannels::SoundChannelsPrivate::onAudioToggleChanged()
{
    // Both meters are set from their toggles, so it does not matter which one was clicked.
    for (int channel = 0; channel < gChannels; ++channel)
        meters[channel]->setGreyedOut(!toggles[channel]->isChecked());
    emit strip->levelsChanged();
}

// The strip

SoundChannels::SoundChannels(QWidget *parent)
    : QWidget(parent)
    , d(new SoundChannelsPrivate(this))
{
}

SoundChannels::~SoundChannels() = default;

// With 3 and 4 the labels show these numbers under their meters. If either number is negative, a
// single "M" is centred across both columns and the right label is hidden.
void SoundChannels::setChannelInfo(int left, int right)
{
    d->channelNumbers[0] = left;
    d->channelNumbers[1] = right;
    d->channelsSet = true;
    QLabel *leftLabel = d->labels[0];
    QLabel *rightLabel = d->labels[1];
    // Taken out first because the left label's span may change between one column and two.
    // removeWidget neither hides nor deletes a label.
    d->grid->removeWidget(leftLabel);
    d->grid->removeWidget(rightLabel);
    if (left < 0 || right < 0) {
        leftLabel->setText(tr("M"));
        rightLabel->hide();
        d->grid->addWidget(leftLabel, 1, 0, 1, 2, Qt::AlignHCenter);
        // The hidden label takes up no room but goes back into the grid, so that either branch
        // leaves both labels there for the next call.
        d->grid->addWidget(rightLabel, 1, 1, Qt::AlignHCenter);
    } else {
        d->grid->addWidget(leftLabel, 1, 0, Qt::AlignHCenter);
        d->grid->addWidget(rightLabel, 1, 1, Qt::AlignHCenter);
        rightLabel->show();
        leftLabel->setText(QString::number(left));
        rightLabel->setText(QString::number(right));
    }
    update();
}

// The levels are passed on unscaled; the gain reaches the meters separately, through
// setMultiplier.
void SoundChannels::setAudioLevels(double left, double right)
{
    d->meters[0]->setLevel(left);
    d->meters[1]->setLevel(right);
}

void SoundChannels::multipliers(double &left, double &right) const
{
    double values[gChannels];
    for (int channel = 0; channel < gChannels; ++channel) {
        const LevelSlider *slider = d->sliders[channel];
        // A slider without a range counts as silent, which also avoids a division by zero. The
        // cast keeps the fraction: 50 of 100 gives 0.5, where integer division would give 0.
        values[channel] = !d->toggles[channel]->isChecked() || slider->maximum() == 0
            ? 0.0
            : double(slider->value()) / slider->maximum();
    }
    left = values[0];
    right = values[1];
}

// Switches the toggle along with the channel, so an enabled channel starts out on and a disabled
// one has the multiplier 0.
void SoundChannels::setEnabled(bool left, bool right)
{
    const bool wanted[gChannels] = {left, right};
    // A call that changes nothing must not touch the toggles, or repeating it would undo what the
    // user switched off. If one channel differs, both toggles are set again.
    if (d->sliders[0]->isEnabledTo(this) == left && d->sliders[1]->isEnabledTo(this) == right)
        return;
    for (int channel = 0; channel < gChannels; ++channel) {
        d->sliders[channel]->setEnabled(wanted[channel]);
        d->toggles[channel]->setEnabled(wanted[channel]);
        d->toggles[channel]->setChecked(wanted[channel]);
    }
}

void SoundChannels::enabled(bool &left, bool &right) const
{
    // isEnabledTo leaves out the strip and its parents, so the answer stays the same while the
    // whole strip is disabled.
    left = d->sliders[0]->isEnabledTo(this);
    right = d->sliders[1]->isEnabledTo(this);
}

void SoundChannels::setUserEnabled(bool left, bool right)
{
    const bool wanted[gChannels] = {left, right};
    for (int channel = 0; channel < gChannels; ++channel) {
        // A disabled channel keeps the toggle state that setEnabled gave it, so the user's choice
        // cannot turn it on.
        if (!d->toggles[channel]->isEnabledTo(this))
            continue;
        d->toggles[channel]->setChecked(wanted[channel]);
        // setChecked does not run onAudioToggleChanged, so the greying is done here. No
        // levelsChanged is emitted.
        d->meters[channel]->setGreyedOut(!wanted[channel]);
    }
}

void SoundChannels::userEnabled(bool &left, bool &right) const
{
    left = d->toggles[0]->isChecked();
    right = d->toggles[1]->isChecked();
}

void SoundChannels::reset()
{
    // Comes first, so that the toggles are already off when a changed slider value runs
    // onLevelSliderValueChanged; the meters then get 0 and levelsChanged reports silence.
    setEnabled(false, false);
    d->sliders[0]->setValue(100);
    d->sliders[1]->setValue(100);
}

// Changes the look alone: a hidden slider still counts in multipliers(), and so does a hidden
// toggle.
void SoundChannels::setSlidersVisible(bool visible)
{
    d->sliders[0]->setVisible(visible);
    d->sliders[1]->setVisible(visible);
}

void SoundChannels::setTogglesVisible(bool visible)
{
    d->toggles[0]->setVisible(visible);
    d->toggles[1]->setVisible(visible);
}

// Gives nullptr for a number other than 0 or 1. The meter remains a child of the strip, so the
// caller must not delete it.
AudioChannel *SoundChannels::meter(int channel) const
{
    return channel >= 0 && channel < gChannels ? d->meters[channel] : nullptr;
}

#include "SoundChannels.moc"
