#include "ui/time/TimecodeEdit.h"
#include "LibraryLogging.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

// A full day in DURATION mode: the one value the time itself cannot hold.
const QString &fullDayText()
{
    static const QString text = QStringLiteral("24:00:00:00");
    return text;
}

// The date is fixed inside a wider range, so the value never equals the range's minimum and Qt
// never shows the special text by itself: the field puts it into the line edit where it means to.
const QDate fixedDate(2222, 2, 2);
const QDate firstDate(1111, 1, 1);
const QDate lastDate(3333, 3, 3);

int readField(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}

bool isDigitKey(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

} // namespace

TimecodeEdit::TimecodeEdit(QWidget *parent)
    : QTimeEdit(parent)
    , m_rate(Media::FrameRate::Rate25)
{
    setDisplayFormat(QStringLiteral("hh:mm:ss:zzz"));
    // The date first: without date sections, setting the date narrows the range to that day.
    setDate(fixedDate);
    setDateRange(firstDate, lastDate);
    setAccessibleName(tr("Timecode"));
    connect(this, &QTimeEdit::timeChanged, this, &TimecodeEdit::onTimeChanged);
}

TimecodeEdit::~TimecodeEdit() = default;

void TimecodeEdit::setMode(Mode mode)
{
    m_mode = mode;
    setSpecialValueText(mode == DURATION ? fullDayText() : QString());
}

void TimecodeEdit::adjustSize()
{
    lineEdit()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:00")) + 10);
}

void TimecodeEdit::setFrameRate(const Media::FrameRate &rate)
{
    if (rate == m_rate)
        return;
    const QTime shown = time();
    int frames = shown.msec();
    // A frame number the new rate does not have would make the timecode zero every field: it
    // becomes the new rate's last frame, the rest of the time kept.
    const int fps = rate.nearestWholeFps();
    if (fps > 0 && frames >= fps)
        frames = fps - 1;
    setTimecode(Media::Timecode(shown.hour(), shown.minute(), shown.second(), frames, rate));
}

Media::Timecode TimecodeEdit::timecode() const
{
    if (m_rate.isNull())
        return Media::Timecode();
    const QTime shown = time();
    return Media::Timecode(shown.hour(), shown.minute(), shown.second(), shown.msec(), m_rate);
}

void TimecodeEdit::setTimecode(const Media::Timecode &tc)
{
    m_rate = tc.frameRate();
    showTime(QTime(tc.hours(), tc.minutes(), tc.seconds(), tc.frames()));
}

void TimecodeEdit::showTime(const QTime &value)
{
    if (m_mode != DURATION) {
        setTime(value);
        return;
    }
    // The line edit may show the full day, or the value may have become the range's minimum
    // through it: the special text off, the fixed date back, then the value, then the text on.
    setSpecialValueText(QString());
    setDate(fixedDate);
    setDateRange(firstDate, lastDate);
    setTime(value);
    setSpecialValueText(fullDayText());
}

void TimecodeEdit::setDuration(const Media::Timecode &tc)
{
    if (m_mode != DURATION) {
        qCWarning(lcLibrary) << "Called TimecodeEdit::setDuration() for non DURATION mode";
        return;
    }
    if (tc.isNull()) {
        setTimecode(Media::Timecode(0, 0, 0, 0, m_rate));
        return;
    }
    m_rate = tc.frameRate();
    if (tc == Media::Timecode(23, 59, 59, m_rate.nearestWholeFps() - 1, m_rate)) {
        setFullDay();
        return;
    }
    // A duration is the offset of a range's last frame; the field shows the number of frames.
    setTimecode(tc + 1);
}

Media::Timecode TimecodeEdit::duration() const
{
    if (m_mode != DURATION) {
        qCWarning(lcLibrary) << "Called TimecodeEdit::duration() for non DURATION mode";
        return Media::Timecode();
    }
    const int fps = m_rate.nearestWholeFps();
    if (showsFullDay())
        return Media::Timecode(23, 59, 59, fps - 1, m_rate);
    const Media::Timecode shown = timecode();
    if (shown.totalFrames() == 0)
        return Media::Timecode();
    int hours = shown.hours();
    int minutes = shown.minutes();
    int seconds = shown.seconds();
    int frames = shown.frames() - 1;
    if (frames < 0) {
        frames = fps - 1;
        if (--seconds < 0) {
            seconds = 59;
            if (--minutes < 0) {
                minutes = 59;
                --hours;
            }
        }
    }
    return Media::Timecode(hours, minutes, seconds, frames, m_rate);
}

QValidator::State TimecodeEdit::validate(QString &text, int &pos) const
{
    if (m_mode == DURATION && text == fullDayText())
        return QValidator::Acceptable;
    const QValidator::State state = QTimeEdit::validate(text, pos);
    if (state != QValidator::Acceptable)
        return state;
    if (text.split(QLatin1Char(':'), Qt::KeepEmptyParts).size() != 4)
        return QValidator::Invalid;
    // Every accepted keystroke applies the value at once, within the rate's frames.
    fixup(text);
    return QValidator::Acceptable;
}

void TimecodeEdit::fixup(QString &text) const
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        QTimeEdit::fixup(text);
        return;
    }
    const int hours = readField(parts.at(0));
    const int minutes = readField(parts.at(1));
    const int seconds = readField(parts.at(2));
    int frames = readField(parts.at(3));
    const int fps = m_rate.nearestWholeFps();
    // Without frames per second (a null rate) there is no frame range to keep to.
    if (fps > 0) {
        const bool dropFrame = m_mode == TIMECODE && m_rate.isDropFrame();
        int lowest = 0;
        // Drop-frame counting skips the first frame numbers of every minute but each tenth.
        if (dropFrame && minutes % 10 != 0 && seconds == 0)
            lowest = fps == 30 ? 2 : fps == 60 ? 4 : 0;
        const int highest = fps - 1;
        // What a wrapping milliseconds section becomes below 0.
        if (frames == 999)
            frames = wrapping() ? highest : lowest;
        if (dropFrame && frames == 0)
            frames = lowest;
        if (frames >= fps)
            frames = wrapping() ? lowest : highest;
        if (frames < lowest)
            frames = wrapping() ? highest : lowest;
    }
    text = QString::asprintf("%02d:%02d:%02d:%02d", hours, minutes, seconds, frames);
    const_cast<TimecodeEdit *>(this)->setFields(hours, minutes, seconds, frames);
}

void TimecodeEdit::setFields(int hours, int minutes, int seconds, int frames)
{
    // Without a rate a timecode would be null and zero every field: the typed fields are kept.
    if (m_rate.isNull()) {
        showTime(QTime(hours, minutes, seconds, frames));
        return;
    }
    setTimecode(Media::Timecode(hours, minutes, seconds, frames, m_rate));
}

void TimecodeEdit::stepBy(int steps)
{
    if (m_mode == DURATION && showsFullDay()) {
        // As if the field showed 00:00:00:00 and the section wrapped.
        const bool up = steps > 0;
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        int frames = 0;
        switch (currentSection()) {
        case MSecSection:
            frames = up ? 1 : m_rate.nearestWholeFps() - 1;
            break;
        case SecondSection:
            seconds = up ? 1 : 59;
            break;
        case MinuteSection:
            minutes = up ? 1 : 59;
            break;
        case HourSection:
            hours = up ? 0 : 23;
            break;
        default:
            break;
        }
        setTimecode(Media::Timecode(hours, minutes, seconds, frames, m_rate));
        return;
    }
    if (m_mode == DURATION && currentSection() == HourSection) {
        const int hour = time().hour();
        if ((steps < 0 && hour == 0) || (steps > 0 && hour == 23)) {
            setFullDay();
            emit timecodeChanged(timecode());
            return;
        }
    }
    QTimeEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled TimecodeEdit::stepEnabled() const
{
    if (m_mode == DURATION)
        return StepUpEnabled | StepDownEnabled;
    return QTimeEdit::stepEnabled();
}

void TimecodeEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int section = currentSectionIndex();
    bool backFromEmpty = false;
    if (key == Qt::Key_Backspace) {
        m_digitCount = 0;
        backFromEmpty = sectionText(currentSection()).isEmpty();
    }
    QTimeEdit::keyPressEvent(event);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        emit timecodeEdited(timecode());
    if (backFromEmpty) {
        const int previous = std::max(0, section - 1);
        setCurrentSectionIndex(previous);
        setSelectedSection(sectionAt(previous));
    }
    if (isDigitKey(key)) {
        // Two digits fill a section: the next one takes the following digits.
        if (++m_digitCount == 2) {
            const int next = std::min(section + 1, 3);
            setCurrentSectionIndex(next);
            setSelectedSection(sectionAt(next));
            m_digitCount = 0;
        }
    } else {
        m_digitCount = 0;
    }
}

void TimecodeEdit::focusOutEvent(QFocusEvent *event)
{
    // The base takes in what was typed first: frame digits short of the section's three are
    // only held as text until then, and the entry would be reported without them.
    QTimeEdit::focusOutEvent(event);
    if (event->reason() == Qt::TabFocusReason)
        emit timecodeEdited(timecode());
}

void TimecodeEdit::onTimeChanged(const QTime &)
{
    emit timecodeChanged(timecode());
}

void TimecodeEdit::setFullDay()
{
    lineEdit()->setText(fullDayText());
}

bool TimecodeEdit::showsFullDay() const
{
    return lineEdit()->text() == fullDayText();
}
