/*
 * Drives a row of nine deck buttons that operate a bound preview and mirror its state. A click on
 * most buttons is re-emitted as a public signal, which bind() wires to the matching preview slot;
 * frame steps and record go through private handlers that call the preview directly. In the other
 * direction, the preview's change signals all lead to updateControls(), which recomputes every
 * button from scratch. The public transport methods animate a click on the button instead of
 * calling the preview, so both routes share one path. A shuttle slider is optional and has to be
 * set before the preview is bound.
 */
#include "ui/time/TransportControls.h"
#include "ui/time/TransportControlsPrivate.h"

#include "model/preview/PreviewInterface.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/JogSlider.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>

namespace {

// The record button's two hover strips, kept as images for the process: pixmaps must not
// outlive the application.
const QImage &recordStrip()
{
    static const QImage strip(QStringLiteral(":/controls/record_animate"));
    return strip;
}

const QImage &chunkStrip()
{
    static const QImage strip(QStringLiteral(":/controls/record_animate_chunk"));
    return strip;
}

// A deck button of the form with its three pictures: ":/controls/<picture>_hover", "_on" and
// "_off".
ImageButton *deckButton(QWidget *parent, const char *name, const char *picture)
{
    auto *button = new ImageButton(parent);
    button->setObjectName(QLatin1String(name));
    const QString base = QStringLiteral(":/controls/") + QLatin1String(picture);
    button->setHoverImage(QPixmap(base + QStringLiteral("_hover")));
    button->setPressedImage(QPixmap(base + QStringLiteral("_on")));
    button->setImage(QPixmap(base + QStringLiteral("_off")));
    // A click toggles nothing: which button counts as active is decided by updateControls() from
    // the preview's state.
    button->setCheckable(false);
    return button;
}

} // namespace

TransportControls::TransportControlsPrivate::TransportControlsPrivate(TransportControls *owner)
    : QObject(owner)
    , owner(owner)
{
}

// Creates the buttons, their layout, the tab chain and the two button lists. It has to run before
// anything else touches a button, so the constructor calls it first.
void TransportControls::TransportControlsPrivate::buildForm()
{
    if (owner->objectName().isEmpty())
        owner->setObjectName(QStringLiteral("TransportControls"));
    owner->resize(342, 129);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(owner->sizePolicy().hasHeightForWidth());
    owner->setSizePolicy(policy);

    layout = new QHBoxLayout(owner);
    layout->setObjectName(QStringLiteral("hboxLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    toStartButton = deckButton(owner, "goto_begin", "start");
    rewindButton = deckButton(owner, "rewind", "rew");
    frameBackButton = deckButton(owner, "frame_backward", "frame_back");
    stopButton = deckButton(owner, "stop", "stop");
    playButton = deckButton(owner, "play", "play");
    frameForwardButton = deckButton(owner, "frame_forward", "frame_fwd");
    forwardButton = deckButton(owner, "forward", "fwd");
    toEndButton = deckButton(owner, "goto_end", "end");
    recordButton = deckButton(owner, "record", "record");
    recordButton->setDisabledImage(QPixmap(QStringLiteral(":/controls/record_disabled")));
    for (ImageButton *button : {toStartButton, rewindButton, frameBackButton, stopButton, playButton,
             frameForwardButton, forwardButton, toEndButton, recordButton})
        layout->addWidget(button);

    // The tab chain differs from the order on screen: frame back comes before rewind, and forward
    // before frame forward. Each call places its second button after its first, so the calls must
    // stay in chain order.
    QWidget::setTabOrder(toStartButton, frameBackButton);
    QWidget::setTabOrder(frameBackButton, rewindButton);
    QWidget::setTabOrder(rewindButton, stopButton);
    QWidget::setTabOrder(stopButton, playButton);
    QWidget::setTabOrder(playButton, forwardButton);
    QWidget::setTabOrder(forwardButton, frameForwardButton);
    QWidget::setTabOrder(frameForwardButton, toEndButton);
    QWidget::setTabOrder(toEndButton, recordButton);
    // Matches slots to children by object name, so it must follow the naming done in deckButton().
    QMetaObject::connectSlotsByName(owner);

    // updateControls() enables and disables only what is listed here, so a new button has to be
    // added to this list as well as to the layout.
    allButtons = {toStartButton, rewindButton, frameBackButton, playButton, stopButton, frameForwardButton,
        forwardButton, toEndButton, recordButton};
    recordingButtons = {stopButton, recordButton};
}

// Cuts the links in both directions between the preview and the owner, this object and the slider.
// The preview pointer itself is left as it is; bind() replaces it afterwards.
void TransportControls::TransportControlsPrivate::unbind()
{
    if (!preview)
        return;
    QObject::disconnect(preview, nullptr, owner, nullptr);
    QObject::disconnect(preview, nullptr, this, nullptr);
    QObject::disconnect(owner, nullptr, preview, nullptr);
    QObject::disconnect(this, nullptr, preview, nullptr);
    if (shuttle)
        QObject::disconnect(shuttle, nullptr, preview, nullptr);
}

void TransportControls::TransportControlsPrivate::bind(PreviewInterface *given)
{
    if (given == preview) {
        if (!given)
            recordButton->hide();
        return;
    }
    // Must come before the assignment, because unbind() finds the old connections through the old
    // pointer.
    unbind();
    preview = given;
    if (!given)
        return;

    connect(owner, &TransportControls::toStartClicked, given, &PreviewInterface::toStart);
    connect(owner, &TransportControls::rewindClicked, given, &PreviewInterface::rewind);
    connect(owner, &TransportControls::playClicked, given, &PreviewInterface::play);
    connect(owner, &TransportControls::stopClicked, given, &PreviewInterface::stop);
    connect(owner, &TransportControls::forwardClicked, given, &PreviewInterface::forward);
    connect(owner, &TransportControls::toEndClicked, given, &PreviewInterface::toEnd);
    // Visibility is decided once per binding, while updateControls() only changes whether the
    // button is enabled.
    recordButton->setVisible(given->isIngest());
    connect(given, &PreviewInterface::stateChanged, this, &TransportControlsPrivate::updateControls);
    connect(given, &PreviewInterface::canRecordChanged, this, &TransportControlsPrivate::updateControls);
    connect(given, &PreviewInterface::controlChanged, this, &TransportControlsPrivate::updateControls);
    // A preview destroyed while bound leaves every button disabled.
    connect(given, &QObject::destroyed, this, &TransportControlsPrivate::updateControls);
    if (shuttle) {
        shuttle->setScale(0.08);
        connect(shuttle, &JogSlider::shuttleChanged, given, &PreviewInterface::shuttle);
    }
    // The preview's signals report later changes only, so its present state is read here once.
    updateControls();
}

void TransportControls::TransportControlsPrivate::updateControls()
{
    // Without a preview: no state, read-only, no transport control, nothing to record.
    const PreviewInterface::State state = preview ? preview->state() : PreviewInterface::Invalid;
    const bool readOnly = preview ? preview->isReadOnly() : true;
    const bool control = preview ? preview->haveTransportControl() : false;
    const bool canRecord = preview ? preview->canRecord() : false;
    const bool recording = state == PreviewInterface::Recording;

    rewindButton->setActive(state == PreviewInterface::Rewinding);
    // Recording lights the play button together with the record button.
    playButton->setActive(state == PreviewInterface::Playing || recording);
    forwardButton->setActive(state == PreviewInterface::FastForwarding);
    recordButton->setActive(recording);

    // The order of the tests matters. An invalid state disables everything, and read-only is
    // tested before recording. For example, a read-only preview that is recording leaves just stop
    // and record enabled, even if canRecord is false; a writable one that is playing with
    // transport control enables eight buttons and leaves record to canRecord.
    for (QWidget *button : qAsConst(allButtons)) {
        bool enabled;
        if (state == PreviewInterface::Invalid)
            enabled = false;
        else if (readOnly)
            enabled = (button == recordButton && (canRecord || recording)) || (button == stopButton && recording);
        else if (recording)
            enabled = recordingButtons.contains(button);
        else if (button == recordButton)
            enabled = canRecord;
        else
            enabled = control;
        button->setEnabled(enabled);
    }

    // A click while recording splits the recording, unless the preview only watches.
    recordButton->setAnimateHoverImage(QPixmap::fromImage(readOnly ? recordStrip() : chunkStrip()));
    if (shuttle)
        shuttle->setEnabled(state != PreviewInterface::Invalid && control && !recording);
    // Emitted on every update, also when the value has not changed, so receivers must cope with
    // repeats.
    emit owner->seekEnabled(state != PreviewInterface::Invalid && control && !readOnly && !recording);
}

// Steps by the stored count, then puts it back to 1. After framesForward(5) the animated click
// moves 5 frames, and the next mouse click moves 1.
void TransportControls::TransportControlsPrivate::frameForwardClicked()
{
    if (!preview)
        return;
    preview->framesForward(frameCount);
    frameCount = 1;
}

void TransportControls::TransportControlsPrivate::frameBackClicked()
{
    if (!preview)
        return;
    preview->framesBack(frameCount);
    frameCount = 1;
}

// Recording already: start a new chunk. Otherwise start recording if the preview allows it. The
// public signal comes after the preview call, and is also sent when neither branch applied, but
// not without a preview.
void TransportControls::TransportControlsPrivate::recordClicked()
{
    recordButton->setFocus(Qt::OtherFocusReason);
    if (!preview)
        return;
    if (preview->isRecording())
        preview->chunkNow(Media::Timecode());
    else if (preview->canRecord())
        preview->startRecord();
    emit owner->recordClicked();
}

TransportControls::TransportControls(QWidget *parent)
    : QFrame(parent)
    , d(new TransportControlsPrivate(this))
{
    d->buildForm();
    connect(d->toStartButton, &QAbstractButton::clicked, this, &TransportControls::toStartClicked);
    connect(d->rewindButton, &QAbstractButton::clicked, this, &TransportControls::rewindClicked);
    connect(d->frameBackButton, &QAbstractButton::clicked, this, &TransportControls::frameBackClicked);
    connect(d->playButton, &QAbstractButton::clicked, this, &TransportControls::playClicked);
    connect(d->stopButton, &QAbstractButton::clicked, this, &TransportControls::stopClicked);
    connect(d->frameForwardButton, &QAbstractButton::clicked, this, &TransportControls::frameForwardClicked);
    connect(d->forwardButton, &QAbstractButton::clicked, this, &TransportControls::forwardClicked);
    connect(d->toEndButton, &QAbstractButton::clicked, this, &TransportControls::toEndClicked);
    // Unlike the other buttons, record is not tied to its public signal here; the handler emits
    // that itself.
    connect(d->recordButton, &QAbstractButton::clicked, d, &TransportControlsPrivate::recordClicked);
    // After the public signals, so a step is announced before the preview takes it.
    connect(d->frameBackButton, &QAbstractButton::clicked, d, &TransportControlsPrivate::frameBackClicked);
    connect(d->frameForwardButton, &QAbstractButton::clicked, d, &TransportControlsPrivate::frameForwardClicked);
    // Holding a frame button down repeats its click, and so steps on frame by frame.
    d->frameBackButton->setAutoRepeat(true);
    d->frameForwardButton->setAutoRepeat(true);
    d->recordButton->setAnimateImage(QPixmap::fromImage(recordStrip()));
    // With no preview bound yet, this disables every button.
    d->updateControls();
}

TransportControls::~TransportControls()
{
    // The connection from slider to preview has neither this widget nor d at its ends, so it would
    // otherwise outlast the widget.
    d->unbind();
}

void TransportControls::setPreviewInterface(PreviewInterface *preview)
{
    d->bind(preview);
}

PreviewInterface *TransportControls::previewInterface() const
{
    return d->preview;
}

// Only stores the slider. Its scale and its connection to the preview are set up in bind(), which
// does nothing when given the preview it already has.
void TransportControls::setShuttleControl(JogSlider *shuttle)
{
    d->shuttle = shuttle;
}

namespace {

// The click is delivered about 100 ms after this returns, and a disabled button ignores the
// request, so calls from code obey the same enabling rules as the mouse.
void clickWhenBound(const QPointer<PreviewInterface> &preview, ImageButton *button)
{
    if (preview)
        button->animateClick(100);
}

} // namespace

void TransportControls::toStart()
{
    clickWhenBound(d->preview, d->toStartButton);
}

void TransportControls::rewind()
{
    clickWhenBound(d->preview, d->rewindButton);
}

void TransportControls::play()
{
    clickWhenBound(d->preview, d->playButton);
}

void TransportControls::stop()
{
    clickWhenBound(d->preview, d->stopButton);
}

void TransportControls::forward()
{
    clickWhenBound(d->preview, d->forwardButton);
}

void TransportControls::toEnd()
{
    clickWhenBound(d->preview, d->toEndButton);
}

// Ends in recordClicked(), so calling it during a recording splits the recording and does not stop
// it.
void TransportControls::record()
{
    clickWhenBound(d->preview, d->recordButton);
}

void TransportControls::framesBack(int n)
{
    if (!d->preview)
        return;
    // Stored before the click is requested, because the click handler runs later and takes the
    // count from here.
    d->frameCount = n;
    d->frameBackButton->animateClick(100);
}

void TransportControls::framesForward(int n)
{
    if (!d->preview)
        return;
    d->frameCount = n;
    d->frameForwardButton->animateClick(100);
}
