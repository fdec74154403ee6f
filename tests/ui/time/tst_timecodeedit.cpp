// The timecode entry field driven by the keyboard: typed digits, Backspace, Return and the arrow
// keys against the text shown and the timecode read back, at the common rates with drop-frame
// numbering; the rate's limits on the frames; durations up to a full day; Tab against a click.
#include "TimeTestSupport.h"

#include "ui/time/TimecodeEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace TimeTest;

namespace {

// The field with its step answer open to the tests.
class ExposedEdit : public TimecodeEdit
{
public:
    using TimecodeEdit::stepEnabled;
    using TimecodeEdit::TimecodeEdit;
};

// A window with the field and a line edit to move the focus to.
struct Window
{
    // The window is shown and activated here, but activation and focus arrive only once events are
    // processed, so a test must call ready() before it sends keys.
    Window()
    {
        auto *layout = new QHBoxLayout(&window);
        edit = new ExposedEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        edit->setFocus();
    }

    // Waits first for the window to become active and then for the field to have the focus, since
    // a widget in an inactive window does not have it. Each wait gives up after Qt's default
    // timeout, and the false result is left for the caller's QVERIFY.
    bool ready()
    {
        return QTest::qWaitForWindowActive(&window) && QTest::qWaitFor([this] { return edit->hasFocus(); });
    }

    QLineEdit *line() const { return edit->findChild<QLineEdit *>(); }

    // Index 0 is hours, 1 minutes, 2 seconds and 3 frames, following the display format. Making
    // the section current only places the cursor there; selecting it as well lets the next digit
    // replace the old contents instead of being inserted among them.
    void selectSection(int index)
    {
        edit->setCurrentSectionIndex(index);
        edit->setSelectedSection(edit->sectionAt(index));
    }

    // Held by value and parent of both widgets below, so destroying this struct deletes them; the
    // two pointers must not be deleted or kept beyond it.
    QWidget window;
    ExposedEdit *edit;
    QLineEdit *other;
};

// Keys as letters: digits, b Backspace, r Return, e Enter, u Up, d Down.
void type(QWidget *widget, const QString &keys)
{
    // Each letter becomes a full press and release, sent in order. A letter outside the table
    // records a failure and returns from this helper only, so the calling test still runs on to
    // its own checks.
    for (const QChar key : keys) {
        // Qt's digit keys are consecutive, so adding the digit's value to Key_0 gives the right
        // key: '7' becomes Key_7.
        if (key.isDigit())
            QTest::keyClick(widget, Qt::Key(Qt::Key_0 + key.digitValue()));
        else if (key == QLatin1Char('b'))
            QTest::keyClick(widget, Qt::Key_Backspace);
        else if (key == QLatin1Char('r'))
            QTest::keyClick(widget, Qt::Key_Return);
        else if (key == QLatin1Char('e'))
            QTest::keyClick(widget, Qt::Key_Enter);
        else if (key == QLatin1Char('u'))
            QTest::keyClick(widget, Qt::Key_Up);
        else if (key == QLatin1Char('d'))
            QTest::keyClick(widget, Qt::Key_Down);
        else
            QFAIL(qPrintable(QStringLiteral("no key for %1").arg(key)));
    }
}

// Unpacks the first argument of the emission at the given index. The index must be below the spy's
// count, so callers check that something was emitted, or how often, before asking.
Media::Timecode timecodeArgument(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<Media::Timecode>();
}

} // namespace

// Qt Test runs these private slots in the order declared, initTestCase() first. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row, so the
// column names and types in such a pair must agree.
class TestTimecodeEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newField();
    void typing_data();
    void typing();
    void setTimecodeTakesTheRate();
    void setFrameRate_data();
    void setFrameRate();
    void adjustSize();
    void durations_data();
    void durations();
    void durationMisuseWarns();
    void durationStepping_data();
    void durationStepping();
    void modeSetsTheFullDayText();
    void tabFinishesAnEntryAClickDoesNot_data();
    void tabFinishesAnEntryAClickDoesNot();
};

void TestTimecodeEdit::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, so none of them measures or
    // compares text in some other font.
    QVERIFY(useTestFont());
}

void TestTimecodeEdit::newField()
{
    // No setter is called before the checks, so they pin down the defaults that later tests build
    // on: 25 frames a second, TIMECODE mode and an empty special text.
    TimecodeEdit edit;
    // Every text the field shows passes its own check, which writes two frame digits.
    QCOMPARE(edit.text(), QStringLiteral("00:00:00:00"));
    // The frames live in the millisecond section of a QTime. The format therefore has three z,
    // although the text shown carries two frame digits.
    QCOMPARE(edit.displayFormat(), QStringLiteral("hh:mm:ss:zzz"));
    QCOMPARE(edit.timecode(), Media::Timecode(0, 0, 0, 0, Media::FrameRate(Media::FrameRate::Rate25)));
    QCOMPARE(edit.timecode().frameRate(), rate25());
    QCOMPARE(edit.mode(), TimecodeEdit::TIMECODE);
    QVERIFY(edit.specialValueText().isEmpty());
    // The value never equals the range's minimum, so Qt never shows the special text by itself.
    QCOMPARE(edit.date(), QDate(2222, 2, 2));
    // The field's date lies well inside this range, so no time of day touches either end. Midnight
    // and 23:59:59 are then ordinary values for stepping, not limits.
    QCOMPARE(edit.minimumDate(), QDate(1111, 1, 1));
    QCOMPARE(edit.maximumDate(), QDate(3333, 3, 3));
    QVERIFY(!edit.accessibleName().isEmpty());
}

// In each row "shown" is the text after the keys and "expected" is the timecode read back. The two
// differ while a section is empty or half typed, because the value then still holds what it had
// before.
void TestTimecodeEdit::typing_data()
{
    QTest::addColumn<Media::FrameRate>("rate");
    QTest::addColumn<bool>("wrapping");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("sectionAfter");
    QTest::addColumn<QString>("expected");

    // Two digits fill a section and move on to the next one.
    QTest::newRow("25: two digits to minutes") << rate25() << false << "00:00:00:00" << 0 << "10"
                                               << "10:00:00:00" << 1 << "10:00:00:00";
    // A lone digit leaves the section incomplete: the text already reads 1, the hours of the value
    // stay 0 and the cursor does not move on.
    QTest::newRow("25: one digit stays") << rate25() << false << "00:00:00:00" << 0 << "1"
                                         << "1:00:00:00" << 0 << "00:00:00:00";
    // Eight digits fill the four sections in turn, so the cursor goes from section 0 to 3. The
    // last section has no successor, so the cursor stays there, and Return does not move it
    // either.
    QTest::newRow("25: whole timecode") << rate25() << false << "00:00:00:00" << 0 << "10203004r"
                                        << "10:20:30:04" << 3 << "10:20:30:04";
    QTest::newRow("25: Enter finishes too") << rate25() << false << "00:00:00:00" << 3 << "12e"
                                            << "00:00:00:12" << 3 << "00:00:00:12";
    // At 25 the frames run from 0 to 24, so without wrapping 30 is pulled down to the nearest
    // valid number, 24.
    QTest::newRow("25: frames above the rate, clamped") << rate25() << false << "01:00:00:00" << 3 << "30r"
                                                        << "01:00:00:24" << 3 << "01:00:00:24";
    // Wrapping goes to the first frame and does not carry the excess over: 30 becomes 0, not 30 -
    // 25 = 5, and the seconds stay as they are.
    QTest::newRow("25: frames above the rate, wrapped") << rate25() << true << "01:00:00:00" << 3 << "30r"
                                                        << "01:00:00:00" << 3 << "01:00:00:00";
    QTest::newRow("25: frame 25 wrapped") << rate25() << true << "01:00:00:00" << 3 << "25r"
                                          << "01:00:00:00" << 3 << "01:00:00:00";
    QTest::newRow("25: last frame") << rate25() << false << "01:00:00:00" << 3 << "24r"
                                    << "01:00:00:24" << 3 << "01:00:00:24";
    // Backspace empties a section; on an empty section it goes back to the one before.
    QTest::newRow("25: Backspace empties minutes") << rate25() << false << "10:20:30:04" << 1 << "b"
                                                   << "10::30:04" << 1 << "10:20:30:04";
    // The first Backspace only empties the minutes, and the value keeps its 20. The second leaves
    // the empty section, which is then filled in as 00, so both the text and the value lose the
    // 20.
    QTest::newRow("25: Backspace twice goes back to hours") << rate25() << false << "10:20:30:04" << 1 << "bb"
                                                            << "10:00:30:04" << 0 << "10:00:30:04";
    // After going back, the hours are ready to be replaced: 1 and 5 overwrite the 10, and the
    // filled section hands the cursor on to the minutes again.
    QTest::newRow("25: back to hours and typed over") << rate25() << false << "10:20:30:04" << 1 << "bb15"
                                                      << "15:00:30:04" << 1 << "15:00:30:04";
    // There is no section before the hours, so the second Backspace changes nothing. The hours
    // stay empty in the text while the value keeps its 10.
    QTest::newRow("25: Backspace in hours stays there") << rate25() << false << "10:20:30:04" << 0 << "bb"
                                                        << ":20:30:04" << 0 << "10:20:30:04";
    // Stepping, within the rate's frames.
    QTest::newRow("25: step up seconds") << rate25() << false << "00:00:00:00" << 2 << "u"
                                         << "00:00:01:00" << 2 << "00:00:01:00";
    // A step stays within its own section: from frame 24 it does not carry into the seconds, with
    // wrapping or without.
    QTest::newRow("25: step up from the last frame") << rate25() << false << "00:00:00:24" << 3 << "u"
                                                     << "00:00:00:24" << 3 << "00:00:00:24";
    QTest::newRow("25: step up from the last frame, wrapped") << rate25() << true << "00:00:00:24" << 3 << "u"
                                                              << "00:00:00:00" << 3 << "00:00:00:00";
    QTest::newRow("25: step down from frame 0, wrapped") << rate25() << true << "00:00:00:00" << 3 << "d"
                                                         << "00:00:00:24" << 3 << "00:00:00:24";
    QTest::newRow("25: step down from frame 0") << rate25() << false << "00:00:00:00" << 3 << "d"
                                                << "00:00:00:00" << 3 << "00:00:00:00";

    // 23.976 numbers its frames like 24 a second, from 0 to 23, so 23 is accepted and 24 is
    // already too large.
    QTest::newRow("23.976: last frame") << rate23976() << false << "00:00:00:00" << 3 << "23r"
                                        << "00:00:00:23" << 3 << "00:00:00:23";
    QTest::newRow("23.976: frame 24 clamped") << rate23976() << false << "00:00:00:00" << 3 << "24r"
                                              << "00:00:00:23" << 3 << "00:00:00:23";
    QTest::newRow("23.976: step up wraps") << rate23976() << true << "00:00:00:23" << 3 << "u"
                                           << "00:00:00:00" << 3 << "00:00:00:00";

    // Drop-frame: the first two frame numbers of each minute but every tenth do not exist.
    QTest::newRow("29.97 DF: frame 0 at a minute") << rate2997df() << false << "00:01:00:10" << 3 << "00r"
                                                   << "00:01:00:02" << 3 << "00:01:00:02";
    QTest::newRow("29.97 DF: frame 1 at a minute") << rate2997df() << false << "00:01:00:10" << 3 << "01r"
                                                   << "00:01:00:02" << 3 << "00:01:00:02";
    // At 00:01:00 the valid frames are 2 to 29, and wrapping sends a number to the opposite end of
    // that range. Frame 1 lies below it and becomes 29; frame 30 lies above it and becomes 2.
    QTest::newRow("29.97 DF: frame 1 at a minute, wrapped") << rate2997df() << true << "00:01:00:10" << 3 << "01r"
                                                            << "00:01:00:29" << 3 << "00:01:00:29";
    // Minute 10 is a multiple of ten, so nothing is dropped there and frame 0 stands.
    QTest::newRow("29.97 DF: frame 0 at a tenth minute") << rate2997df() << false << "00:10:00:10" << 3 << "00r"
                                                         << "00:10:00:00" << 3 << "00:10:00:00";
    // The gap exists only in second 0 of the minute. At 00:01:01 frame 0 is a real frame and must
    // not be corrected.
    QTest::newRow("29.97 DF: frame 0 past the minute's first second")
        << rate2997df() << false << "00:01:01:10" << 3 << "00r"
        << "00:01:01:00" << 3 << "00:01:01:00";
    QTest::newRow("29.97 DF: frame 30 clamped") << rate2997df() << false << "00:01:00:10" << 3 << "30r"
                                                << "00:01:00:29" << 3 << "00:01:00:29";
    QTest::newRow("29.97 DF: frame 30 wrapped") << rate2997df() << true << "00:01:00:10" << 3 << "30r"
                                                << "00:01:00:02" << 3 << "00:01:00:02";
    // One below frame 2 is the missing frame 1, so without wrapping the step is pushed back to 2,
    // and the frames seem not to move.
    QTest::newRow("29.97 DF: step down into the gap") << rate2997df() << false << "00:01:00:02" << 3 << "d"
                                                      << "00:01:00:02" << 3 << "00:01:00:02";
    QTest::newRow("29.97 DF: step down into the gap, wrapped") << rate2997df() << true << "00:01:00:02" << 3 << "d"
                                                               << "00:01:00:29" << 3 << "00:01:00:29";
    // The frames are judged together with the minutes and seconds typed before them: minute 2,
    // second 0 makes frame 00 a missing one, so it is corrected to 02.
    QTest::newRow("29.97 DF: whole timecode") << rate2997df() << false << "00:00:00:00" << 0 << "01020000r"
                                              << "01:02:00:02" << 3 << "01:02:00:02";

    QTest::newRow("50: last frame") << rate50() << false << "00:00:00:00" << 3 << "49r"
                                    << "00:00:00:49" << 3 << "00:00:00:49";
    QTest::newRow("50: frame 50 clamped") << rate50() << false << "00:00:00:00" << 3 << "50r"
                                          << "00:00:00:49" << 3 << "00:00:00:49";
    QTest::newRow("50: step up from the last frame") << rate50() << false << "00:00:00:49" << 3 << "u"
                                                     << "00:00:00:49" << 3 << "00:00:00:49";

    // At 59.94 drop-frame four frame numbers go.
    QTest::newRow("59.94 DF: frame 0 at a minute") << rate5994df() << false << "00:01:00:10" << 3 << "00r"
                                                   << "00:01:00:04" << 3 << "00:01:00:04";
    // The valid frames here are 4 to 59, so frame 3 is the last one in the gap. It wraps to the
    // far end, 59; without wrapping, as in the next row, it moves up to 4.
    QTest::newRow("59.94 DF: frame 3 at a minute, wrapped") << rate5994df() << true << "00:01:00:10" << 3 << "03r"
                                                            << "00:01:00:59" << 3 << "00:01:00:59";
    QTest::newRow("59.94 DF: frame 3 at a minute") << rate5994df() << false << "00:01:00:10" << 3 << "03r"
                                                   << "00:01:00:04" << 3 << "00:01:00:04";
    QTest::newRow("59.94 DF: frame 0 at a tenth minute") << rate5994df() << false << "00:20:00:10" << 3 << "00r"
                                                         << "00:20:00:00" << 3 << "00:20:00:00";
    QTest::newRow("59.94 DF: frame 60 clamped") << rate5994df() << false << "00:01:00:10" << 3 << "60r"
                                                << "00:01:00:59" << 3 << "00:01:00:59";
}

void TestTimecodeEdit::typing()
{
    QFETCH(Media::FrameRate, rate);
    QFETCH(bool, wrapping);
    QFETCH(QString, start);
    QFETCH(int, section);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, sectionAfter);
    QFETCH(QString, expected);

    Window w;
    QVERIFY(w.ready());
    w.edit->setWrapping(wrapping);
    w.edit->setTimecode(tc(start, rate));
    // Confirms that the start value was taken over unchanged, so any difference found later comes
    // from the keys.
    QCOMPARE(w.edit->timecode(), tc(start, rate));
    w.selectSection(section);
    // The spies are created after the value and section are set, so they count only what the keys
    // cause.
    QSignalSpy edited(w.edit, &TimecodeEdit::timecodeEdited);
    QSignalSpy changed(w.edit, &TimecodeEdit::timecodeChanged);
    type(w.edit, keys);

    QCOMPARE(w.edit->text(), shown);
    QCOMPARE(w.edit->currentSectionIndex(), sectionAfter);
    QCOMPARE(text(w.edit->timecode()), expected);
    // Checked on its own, so that a lost or changed rate shows up as such, whatever the comparison
    // of the text says.
    QCOMPARE(w.edit->timecode().frameRate(), rate);
    QVERIFY(w.edit->timecode().isValid());
    // Return and Enter each finish an entry with the value shown.
    const int finishes = keys.count(QLatin1Char('r')) + keys.count(QLatin1Char('e'));
    // Rows without r or e expect no signal at all: filling a section, stepping and Backspace
    // change the value but do not finish an entry.
    QCOMPARE(edited.count(), finishes);
    if (finishes > 0)
        QCOMPARE(timecodeArgument(edited, edited.count() - 1), tc(expected, rate));
    // Every change of the value was announced, the last one with the value now shown.
    if (expected != start) {
        // Typing may pass through several values, so only the last emission is compared and the
        // number is left open. A row that ends on its start value is not checked, since it may or
        // may not have passed through others.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(timecodeArgument(changed, changed.count() - 1), tc(expected, rate));
    }
}

void TestTimecodeEdit::setTimecodeTakesTheRate()
{
    TimecodeEdit edit;
    QSignalSpy changed(&edit, &TimecodeEdit::timecodeChanged);
    edit.setTimecode(tc(QStringLiteral("01:02:03:04"), rate2997df()));
    QCOMPARE(edit.timecode(), tc(QStringLiteral("01:02:03:04"), rate2997df()));
    // The rate changes from 25 to 29.97 drop-frame along with the fields, yet there is a single
    // announcement, and it already carries both.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(timecodeArgument(changed, 0), tc(QStringLiteral("01:02:03:04"), rate2997df()));
    // Frame 4 is stored as millisecond 4, a plain number and not a length of time.
    QCOMPARE(edit.time(), QTime(1, 2, 3, 4));
    QCOMPARE(edit.date(), QDate(2222, 2, 2));
    // A null timecode leaves the field without a rate, and so without a timecode.
    edit.setTimecode(Media::Timecode());
    QVERIFY(edit.timecode().isNull());
    // Without a rate there are no frame limits: the frames are kept, not made -1.
    QString text = QStringLiteral("01:02:03:04");
    // fixup() corrects the string it is given in place, so calling it directly tests the
    // correction without typing anything.
    edit.fixup(text);
    QCOMPARE(text, QStringLiteral("01:02:03:04"));
    QVERIFY(edit.timecode().isNull());
    // Pasted without a rate, in either mode: the fields stay as typed (it once made the field
    // and its line edit correct each other without end).
    for (const auto mode : {TimecodeEdit::TIMECODE, TimecodeEdit::DURATION}) {
        TimecodeEdit field;
        field.setMode(mode);
        field.setTimecode(Media::Timecode());
        // Setting the inner line edit's text replaces all sections at once, as a paste does. 999
        // is beyond any rate's frames but fits the millisecond section, and with no rate to limit
        // it, it stays.
        field.findChild<QLineEdit *>()->setText(QStringLiteral("7:9:2:999"));
        QCOMPARE(field.time(), QTime(7, 9, 2, 999));
        QVERIFY(field.timecode().isNull());
    }
}

// A new rate keeps the four fields as numbers and does not convert the moment they stand for:
// frame 20 at 25 stays frame 20 at 50, not 40. Only a number beyond the new rate's last frame is
// changed.
void TestTimecodeEdit::setFrameRate_data()
{
    QTest::addColumn<Media::FrameRate>("from");
    QTest::addColumn<QString>("start");
    QTest::addColumn<Media::FrameRate>("to");
    QTest::addColumn<QString>("expected");

    QTest::newRow("same rate") << rate25() << "10:00:00:20" << rate25() << "10:00:00:20";
    QTest::newRow("25 to 29.97 DF keeps the fields") << rate25() << "10:00:00:20" << rate2997df() << "10:00:00:20";
    QTest::newRow("25 to 50 keeps the fields") << rate25() << "10:00:00:20" << rate50() << "10:00:00:20";
    // A frame number the new rate does not have becomes its last frame; it used to zero the whole
    // timecode.
    QTest::newRow("29.97 DF frame 28 to 25") << rate2997df() << "10:11:12:28" << rate25() << "10:11:12:24";
    QTest::newRow("29.97 DF frame 25 to 25") << rate2997df() << "10:11:12:25" << rate25() << "10:11:12:24";
    QTest::newRow("59.94 DF frame 59 to 23.976") << rate5994df() << "23:59:59:59" << rate23976() << "23:59:59:23";
    QTest::newRow("50 frame 49 to 29.97 DF") << rate50() << "12:34:56:49" << rate2997df() << "12:34:56:29";
    QTest::newRow("frame 24 to 25 is kept") << rate2997df() << "10:11:12:24" << rate25() << "10:11:12:24";
}

void TestTimecodeEdit::setFrameRate()
{
    QFETCH(Media::FrameRate, from);
    QFETCH(QString, start);
    QFETCH(Media::FrameRate, to);
    QFETCH(QString, expected);

    TimecodeEdit edit;
    edit.setTimecode(tc(start, from));
    QSignalSpy changed(&edit, &TimecodeEdit::timecodeChanged);
    edit.setFrameRate(to);
    QCOMPARE(edit.timecode(), tc(expected, to));
    QCOMPARE(edit.timecode().frameRate(), to);
    QCOMPARE(edit.text(), expected);
    // The signal follows the fields, not the rate: going from 25 to 50 with frame 20 kept emits
    // nothing, although the timecode read back now has another rate.
    if (from == to || expected == start)
        QCOMPARE(changed.count(), 0);
    else
        QCOMPARE(timecodeArgument(changed, changed.count() - 1), tc(expected, to));
}

void TestTimecodeEdit::adjustSize()
{
    TimecodeEdit edit;
    edit.adjustSize();
    // The width is set as a minimum on the inner line edit: the widest text expected, measured in
    // the field's own font, plus 10 pixels.
    QCOMPARE(edit.findChild<QLineEdit *>()->minimumWidth(),
        edit.fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:00")) + 10);
}

// A duration is held as the timecode of its last frame, counted from zero, while the field shows
// the number of frames, one more. At 25, 00:00:09:24 is shown as 00:00:10:00, and reading back
// takes the frame off again.
void TestTimecodeEdit::durations_data()
{
    QTest::addColumn<Media::Timecode>("duration");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Media::Timecode>("readBack");

    const Media::Timecode null;
    QTest::newRow("ten seconds") << tc("00:00:09:24", rate25()) << "00:00:10:00" << tc("00:00:09:24", rate25());
    // 00:00:00:00 means one frame, not nothing, which is why an empty duration needs the null
    // timecode of the last row.
    QTest::newRow("one frame") << tc("00:00:00:00", rate25()) << "00:00:00:01" << tc("00:00:00:00", rate25());
    QTest::newRow("borrows a minute") << tc("00:00:59:24", rate25()) << "00:01:00:00" << tc("00:00:59:24", rate25());
    QTest::newRow("borrows an hour") << tc("00:59:59:24", rate25()) << "01:00:00:00" << tc("00:59:59:24", rate25());
    // One frame past 23:59:59:24 is 24:00:00:00, which no QTime can hold, so the field shows it
    // through its special text.
    QTest::newRow("a full day at 25") << tc("23:59:59:24", rate25()) << "24:00:00:00" << tc("23:59:59:24", rate25());
    QTest::newRow("a full day at 29.97 DF")
        << tc("23:59:59:29", rate2997df()) << "24:00:00:00" << tc("23:59:59:29", rate2997df());
    QTest::newRow("at 50") << tc("00:00:01:49", rate50()) << "00:00:02:00" << tc("00:00:01:49", rate50());
    QTest::newRow("null shows zero, reads null") << null << "00:00:00:00" << null;
}

void TestTimecodeEdit::durations()
{
    QFETCH(Media::Timecode, duration);
    QFETCH(QString, shown);
    QFETCH(Media::Timecode, readBack);

    TimecodeEdit edit;
    // The mode has to be set first, as setDuration() only warns and leaves the value alone in
    // TIMECODE mode.
    edit.setMode(TimecodeEdit::DURATION);
    QCOMPARE(edit.specialValueText(), QStringLiteral("24:00:00:00"));
    edit.setDuration(duration);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.duration(), readBack);
    // Elsewhere the field's timecode is the shown one, a frame past the duration. Null and the
    // full day are left out, since for them the text is not such a timecode.
    if (!duration.isNull() && shown != QLatin1String("24:00:00:00"))
        QCOMPARE(edit.timecode(), duration + 1);
    // The same again after a shorter one: the full day does not stick.
    edit.setDuration(tc(QStringLiteral("00:00:01:00"), rate25()));
    QCOMPARE(edit.text(), QStringLiteral("00:00:01:01"));
    QCOMPARE(edit.duration(), tc(QStringLiteral("00:00:01:00"), rate25()));
}

void TestTimecodeEdit::durationMisuseWarns()
{
    TimecodeEdit edit;
    edit.setTimecode(tc(QStringLiteral("01:00:00:00"), rate25()));
    // The expected warning must be registered before the call that causes it. If the message never
    // comes, the test fails, so this line also checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, "Called TimecodeEdit::setDuration() for non DURATION mode");
    edit.setDuration(tc(QStringLiteral("00:00:09:24"), rate25()));
    QCOMPARE(edit.timecode(), tc(QStringLiteral("01:00:00:00"), rate25()));
    QTest::ignoreMessage(QtWarningMsg, "Called TimecodeEdit::duration() for non DURATION mode");
    QVERIFY(edit.duration().isNull());
}

// "shown" is again one frame more than "duration". Only the hours can step into the full day; the
// other sections wrap within themselves and leave the hours alone.
void TestTimecodeEdit::durationStepping_data()
{
    QTest::addColumn<QString>("start"); // shown before the step; "24:00:00:00" for the full day
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("duration"); // "" for null

    // Round the hours at either end of the day lies the full day.
    QTest::newRow("hour 23 up") << "23:00:00:00" << 0 << "u"
                                << "24:00:00:00"
                                << "23:59:59:24";
    // The ten minutes are lost on the way: the full day is a single value with no minutes of its
    // own, so it always reads back as 23:59:59:24.
    QTest::newRow("hour 0 down") << "00:10:00:00" << 0 << "d"
                                 << "24:00:00:00"
                                 << "23:59:59:24";
    QTest::newRow("hour 22 up") << "22:00:00:00" << 0 << "u"
                                << "23:00:00:00"
                                << "22:59:59:24";
    // From the full day as from 00:00:00:00 with the section wrapping.
    QTest::newRow("full day, hours up") << "24:00:00:00" << 0 << "u"
                                        << "00:00:00:00"
                                        << "";
    QTest::newRow("full day, hours down") << "24:00:00:00" << 0 << "d"
                                          << "23:00:00:00"
                                          << "22:59:59:24";
    QTest::newRow("full day, minutes up") << "24:00:00:00" << 1 << "u"
                                          << "00:01:00:00"
                                          << "00:00:59:24";
    // The minutes wrap from 0 to 59 without borrowing an hour. The 00:59:00:00 shown, less one
    // frame, gives the duration 00:58:59:24.
    QTest::newRow("full day, minutes down") << "24:00:00:00" << 1 << "d"
                                            << "00:59:00:00"
                                            << "00:58:59:24";
    QTest::newRow("full day, seconds up") << "24:00:00:00" << 2 << "u"
                                          << "00:00:01:00"
                                          << "00:00:00:24";
    QTest::newRow("full day, seconds down") << "24:00:00:00" << 2 << "d"
                                            << "00:00:59:00"
                                            << "00:00:58:24";
    QTest::newRow("full day, frames up") << "24:00:00:00" << 3 << "u"
                                         << "00:00:00:01"
                                         << "00:00:00:00";
    QTest::newRow("full day, frames down") << "24:00:00:00" << 3 << "d"
                                           << "00:00:00:24"
                                           << "00:00:00:23";
    // The full day takes a place of its own between hour 23 and hour 0, so it needs two steps up
    // to get round, ending on zero with a null duration.
    QTest::newRow("up to the full day and back") << "23:00:00:00" << 0 << "uu"
                                                 << "00:00:00:00"
                                                 << "";
}

void TestTimecodeEdit::durationStepping()
{
    QFETCH(QString, start);
    QFETCH(int, section);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, duration);

    Window w;
    QVERIFY(w.ready());
    w.edit->setMode(TimecodeEdit::DURATION);
    w.selectSection(section);
    // setTimecode() takes the text to be shown as it is, but the full day is no valid timecode. It
    // has to be set as the duration whose last frame is 23:59:59:24.
    if (start == QLatin1String("24:00:00:00"))
        w.edit->setDuration(tc(QStringLiteral("23:59:59:24"), rate25()));
    else
        w.edit->setTimecode(tc(start, rate25()));
    QCOMPARE(w.edit->text(), start);
    // The section was chosen before the value was set, so this makes sure that setting it did not
    // move the cursor and the keys reach the intended section.
    QCOMPARE(w.edit->currentSectionIndex(), section);
    // Both ways are open at any value.
    QCOMPARE(int(w.edit->stepEnabled()), int(QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled));
    QSignalSpy changed(w.edit, &TimecodeEdit::timecodeChanged);
    const Media::Timecode before = w.edit->timecode();
    type(w.edit, keys);
    QCOMPARE(w.edit->text(), shown);
    // A null duration turns into an empty string here, which is how the rows ending on 00:00:00:00
    // match their "".
    QCOMPARE(text(w.edit->duration()), duration);
    // Reaching the full day is announced; any other step that changes the value too.
    if (shown == QLatin1String("24:00:00:00"))
        QVERIFY(!changed.isEmpty());
    else if (w.edit->timecode() != before)
        QCOMPARE(timecodeArgument(changed, changed.count() - 1), tc(shown, rate25()));
}

void TestTimecodeEdit::modeSetsTheFullDayText()
{
    TimecodeEdit edit;
    edit.setTimecode(tc(QStringLiteral("01:02:03:04"), rate25()));
    edit.setMode(TimecodeEdit::DURATION);
    QCOMPARE(edit.specialValueText(), QStringLiteral("24:00:00:00"));
    // The value is not touched.
    QCOMPARE(edit.timecode(), tc(QStringLiteral("01:02:03:04"), rate25()));
    // Leaving DURATION mode must clear the special text again, while the timecode survives the
    // switch in both directions.
    edit.setMode(TimecodeEdit::TIMECODE);
    QVERIFY(edit.specialValueText().isEmpty());
    QCOMPARE(edit.timecode(), tc(QStringLiteral("01:02:03:04"), rate25()));
}

void TestTimecodeEdit::tabFinishesAnEntryAClickDoesNot_data()
{
    QTest::addColumn<bool>("tab");
    QTest::newRow("Tab") << true;
    QTest::newRow("click") << false;
}

void TestTimecodeEdit::tabFinishesAnEntryAClickDoesNot()
{
    QFETCH(bool, tab);
    Window w;
    QVERIFY(w.ready());
    w.edit->setTimecode(tc(QStringLiteral("01:00:00:00"), rate25()));
    // The frames are the last section. Tab in a date-time field steps through the sections first,
    // so only from here does a single Tab move on to the other widget.
    w.selectSection(3);
    QSignalSpy edited(w.edit, &TimecodeEdit::timecodeEdited);
    type(w.edit, QStringLiteral("12"));
    if (tab)
        QTest::keyClick(w.edit, Qt::Key_Tab);
    else
        QTest::mouseClick(w.other, Qt::LeftButton);
    // Focus may change only after further events are processed, so this polls instead of checking
    // once.
    QTRY_VERIFY(w.other->hasFocus());
    QVERIFY(!w.edit->hasFocus());
    // The two digits have already filled the section, so the value is 12 frames whichever way the
    // field is left. The difference lies only in timecodeEdited.
    QCOMPARE(w.edit->timecode(), tc(QStringLiteral("01:00:00:12"), rate25()));
    if (tab) {
        QCOMPARE(edited.count(), 1);
        QCOMPARE(timecodeArgument(edited, 0), tc(QStringLiteral("01:00:00:12"), rate25()));
    } else {
        QCOMPARE(edited.count(), 0);
    }
}

// Supplies main() with the application object that widgets need. The moc file has to be included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTimecodeEdit)
#include "tst_timecodeedit.moc"
