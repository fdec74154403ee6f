// Pastes fuzzed text into the timecode entry field, at each rate and mode, with and without
// wrapping, and runs the field's check and fix-up on it directly as well. The field must take
// any text and keep its value a timecode of its rate: frames within the rate, fields on the clock.
// The same text goes into the time display's inline editor (the timecode a user types to go to):
// what the display reports is a timecode of its rate, and it paints afterwards; its glyph drawing
// takes the text as well and draws only the characters it has.
//
// Input: a byte choosing the rate (low three bits), the mode (bit 3) and wrapping (bit 4), then
// the text (UTF-8).
#include "FuzzSupport.h"
#include "ui/time/TimeDisplayWidget.h"
#include "ui/time/TimecodeEdit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {

QApplication *application = nullptr;

Media::FrameRate rateFor(uint8_t choice)
{
    switch (choice % 6) {
    case 0:
        return Media::FrameRate(25, 1, false);
    case 1:
        return Media::FrameRate(24000, 1001, false);
    case 2:
        return Media::FrameRate(30000, 1001, true);
    case 3:
        return Media::FrameRate(50, 1, false);
    case 4:
        return Media::FrameRate(60000, 1001, true);
    default:
        return Media::FrameRate();
    }
}

void checkValue(const TimecodeEdit &edit, const Media::FrameRate &rate)
{
    const Media::Timecode tc = edit.timecode();
    if (rate.isNull()) {
        check(tc.isNull());
        return;
    }
    check(tc.frameRate() == rate);
    check(tc.hours() >= 0 && tc.hours() < 24 && tc.minutes() >= 0 && tc.minutes() < 60 && tc.seconds() >= 0
        && tc.seconds() < 60);
    check(tc.frames() >= 0 && tc.frames() < 1000);
}

// Opens the display's editor with a click on the current time, pastes the text and presses
// Return, as a user going to a timecode does; then paints the display and the text's glyphs.
void typeIntoTheDisplay(const QString &text, const Media::FrameRate &rate)
{
    TimeDisplayWidget display(nullptr, TimeDisplayWidget::DISPLAY);
    display.resize(200, 30);
    display.setCurrentTimecodeEditorEnabled(true);
    display.setCurrentTimecode(Media::Timecode(1, 2, 3, 4, rate));
    QObject::connect(&display, &TimeDisplayWidget::currentTimecodeEdited,
        [&](const Media::Timecode &tc) { check(rate.isNull() || (tc.isNull() || tc.frameRate() == rate)); });
    const QPointF centre(display.width() / 2.0, display.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&display, &press);
    if (auto *editor = display.findChild<TimecodeEdit *>()) {
        editor->findChild<QLineEdit *>()->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
    }
    QImage image(display.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    display.render(&image);
    QPainter painter(&image);
    TimeDisplayWidget::drawTimeCodeText(&painter, image.rect(), text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    // Qt keeps the GUI thread's font cache in a global that is made on first use and goes at
    // exit before anything made earlier; an application going after it leaves the cache behind.
    // So the cache is made now, and the application is torn down by a handler registered after
    // it, which runs before the cache's global goes.
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("0"));
    std::atexit([] {
        delete application;
        application = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const Media::FrameRate rate = rateFor(choice & 7);
    const QString text = QString::fromUtf8(fuzzBytes(data, size, 1));

    TimecodeEdit edit;
    edit.setMode((choice & 8) ? TimecodeEdit::DURATION : TimecodeEdit::TIMECODE);
    edit.setWrapping((choice & 16) != 0);
    edit.setTimecode(Media::Timecode(1, 2, 3, 4, rate));

    // As a paste: the line edit's text goes through the field's check.
    edit.findChild<QLineEdit *>()->setText(text);
    checkValue(edit, rate);
    if (edit.mode() == TimecodeEdit::DURATION)
        edit.duration();

    // The check and fix-up called directly, as Qt calls them on Return and on leaving.
    QString checked = text;
    int position = int(checked.size() / 2);
    edit.validate(checked, position);
    checkValue(edit, rate);
    QString fixed = text;
    edit.fixup(fixed);
    checkValue(edit, rate);

    typeIntoTheDisplay(text, rate);
    return 0;
}
