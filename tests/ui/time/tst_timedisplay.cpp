// The time display offscreen: the texts each mode shows, drawn from cached glyphs and compared
// with QPainter::drawText of each character centred in the same cells; the glyph cache keeping
// fonts and pens apart; repaints; the layout and size; the inline editor's open, close and
// report rules.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "TimeDisplayOracle.h"
#include "TimeTestSupport.h"
#include "WidgetEvents.h"

#include "ui/time/TimeDisplayWidget.h"
#include "ui/time/TimecodeEdit.h"

#include <QDataStream>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace TimeTest;

namespace {

// The bar modes, INGEST and PLAYBACK, need room for four texts side by side, while DISPLAY shows a
// single one. Texts are laid out from the widget's size, so each test sets one of these before it
// grabs a picture.
const QSize barSize(900, 40);
const QSize displaySize(200, 40);

// The widget's own painting, without its children (the inline editor).
QImage grabOf(QWidget *widget)
{
    // A new QImage holds undefined pixels, so it is cleared first. Whatever the widget fails to
    // paint then stays transparent and shows up as a difference from the expected colour.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Naming only DrawWindowBackground leaves out DrawChildren, which is what keeps the editor off
    // the picture. The empty region means the whole widget, and render() also works on a widget
    // that was never shown.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The display as drawn without any text: its foreground made transparent.
QImage backgroundOf(TimeDisplayWidget *display)
{
    // The palette is changed only for the length of one grab. It has to be back before the caller
    // reads the text colour from it, and before the next grab of the real display.
    const QPalette original = display->palette();
    QPalette clear = original;
    // This overload of setColor changes the role in all colour groups, so the text vanishes
    // whether the window is active, inactive or disabled.
    clear.setColor(display->foregroundRole(), Qt::transparent);
    display->setPalette(clear);
    const QImage image = grabOf(display);
    display->setPalette(original);
    return image;
}

// The expected texts of one display, brace-initialised by the tests in this order: in, duration,
// out, current. In DISPLAY mode the first three are ignored, so their values do not matter there.
struct Texts
{
    QString in;
    QString duration;
    QString out;
    QString current; // empty: not drawn
};

// The background with the texts drawn by drawText, character by character.
QImage oracleOf(TimeDisplayWidget *display, const Texts &texts)
{
    // Starting from the widget's own background limits the comparison to the text: frames and
    // fills come from the widget on both sides. It also means that a wrong background is not
    // noticed here; displayShowsTheParentsBackground looks at that.
    QImage image = backgroundOf(display);
    // The cells are worked out afresh from the font, size and mode the display has now, without
    // asking the widget for its own. The display must therefore have its final size and mode
    // before this is called.
    const DisplayLayout layout(display->font(), display->size(), display->mode());
    QPainter painter(&image);
    painter.setFont(display->font());
    painter.setPen(display->palette().color(display->foregroundRole()));
    // DISPLAY mode has only the current timecode, so the three other cells are left alone whatever
    // the texts hold.
    if (display->mode() != TimeDisplayWidget::DISPLAY) {
        drawOracleText(&painter, layout.in, texts.in);
        drawOracleText(&painter, layout.duration, texts.duration);
        drawOracleText(&painter, layout.out, texts.out);
    }
    drawOracleText(&painter, layout.current, texts.current);
    return image;
}

// Returns whether the pictures match and, if not, puts the reason into why, which stays untouched
// on success. Callers pass grabOf() and oracleOf() as two arguments, whose order of evaluation C++
// leaves open; that is harmless because oracleOf() restores the palette before it returns.
bool sameAsOracle(const QImage &actual, const QImage &oracle, QString *why)
{
    // The oracle goes first and the widget's picture second. Sizes are checked before pixels, so
    // the message names the more basic mismatch.
    const GoldenImage::Difference difference = GoldenImage::compare(oracle, actual, 24);
    if (!difference.sameSize) {
        *why = QStringLiteral("sizes differ");
        return false;
    }
    if (difference.pixels > 0) {
        *why = QStringLiteral("%1 pixels differ, by up to %2").arg(difference.pixels).arg(difference.largest);
        // Both pictures go to the working directory for viewing. The names are fixed, so a later
        // failure overwrites the pictures of an earlier one.
        actual.save(QStringLiteral("timedisplay-actual.png"));
        oracle.save(QStringLiteral("timedisplay-oracle.png"));
        return false;
    }
    return true;
}

// The first argument of the signal's emission number index, counted from 0. Callers compare the
// spy's count first, since a failed QCOMPARE leaves the test before an index past the end could be
// used.
Media::Timecode argumentOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<Media::Timecode>();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase before the
// others. A slot ending in _data supplies the rows for the slot of the same name without that
// ending, which then runs once for each row.
class TestTimeDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void construction();
    void texts_data();
    void texts();
    void durations_data();
    void durations();
    void switchingToIngestClearsTheOutTime();
    void glyphsFollowTheForeground();
    void fontAndPenCombinationsStayApart();
    void unknownCharactersDrawNothing();
    void noRepaintForTheSameTimecode();
    void sizeHints_data();
    void sizeHints();
    void fontChangeLaysOutAgain();
    void displayShowsTheParentsBackground();
    void editorOpensOnlyWhenEnabled();
    void editorReportsOnceEachOpening();
    void editorCloses_data();
    void editorCloses();
};

// Qt Test skips all the test functions if this one fails. A missing font thus gives one clear
// failure instead of a picture mismatch in test after test.
void TestTimeDisplay::initTestCase()
{
    QVERIFY(useTestFont());
    FixtureResources::install();
}

// A fresh display has its mode and no times. The mode is read and written both directly and as a
// Qt property, so the two ways must agree.
void TestTimeDisplay::construction()
{
    TimeDisplayWidget display(nullptr, TimeDisplayWidget::PLAYBACK);
    QCOMPARE(display.mode(), TimeDisplayWidget::PLAYBACK);
    QCOMPARE(display.property("mode").value<TimeDisplayWidget::Mode>(), TimeDisplayWidget::PLAYBACK);
    QVERIFY(display.currentTimecode().isNull());
    QVERIFY(display.trimInPoint().isNull());
    QVERIFY(display.trimOutPoint().isNull());
    QCOMPARE(display.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(display.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // With this attribute Qt does not erase the widget before a paint event, so the widget has to
    // cover all of its pixels itself.
    QVERIFY(display.testAttribute(Qt::WA_OpaquePaintEvent));
    // setProperty() returns true only for a property declared in the class. For an unknown name it
    // would add a dynamic property and return false, so this also guards the property's name and
    // type.
    QVERIFY(display.setProperty("mode", QVariant::fromValue(TimeDisplayWidget::DISPLAY)));
    QCOMPARE(display.mode(), TimeDisplayWidget::DISPLAY);
}

// Each row gives a mode, three times and the four texts expected from them. The rows cover the
// last separator, which depends on the rate and the frame, and the duration, which depends on the
// mode.
void TestTimeDisplay::texts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Media::Timecode>("in");
    QTest::addColumn<Media::Timecode>("out");
    QTest::addColumn<Media::Timecode>("current");
    QTest::addColumn<QString>("inText");
    QTest::addColumn<QString>("durationText");
    QTest::addColumn<QString>("outText");
    QTest::addColumn<QString>("currentText");

    const Media::Timecode null;
    // A null time is shown as dashes in the same eleven-character shape, so it takes the cells of
    // a real timecode.
    const QString missing = QStringLiteral("--:--:--:--");
    QTest::newRow("display, null") << int(TimeDisplayWidget::DISPLAY) << null << null << null << ""
                                   << ""
                                   << "" << missing;
    QTest::newRow("display, 25") << int(TimeDisplayWidget::DISPLAY) << null << null << tc("10:00:00:00", rate25()) << ""
                                 << ""
                                 << ""
                                 << "10:00:00:00";
    // A drop-frame rate is told by the semicolon before the frames; the other separators remain
    // colons.
    QTest::newRow("display, 29.97 DF") << int(TimeDisplayWidget::DISPLAY) << null << null
                                       << tc("01:02:03:04", rate2997df()) << ""
                                       << ""
                                       << ""
                                       << "01:02:03;04";
    // At 50 frames per second the frames are shown in pairs, so the number stays below 25. Frame
    // 25 is 2 * 12 + 1: it shows as 12, and the point in place of the colon marks the odd frame of
    // the pair.
    QTest::newRow("display, 50 odd frame")
        << int(TimeDisplayWidget::DISPLAY) << null << null << tc("01:02:03:25", rate50()) << ""
        << ""
        << ""
        << "01:02:03.12";
    // Drop-frame and odd together give a comma: frame 25 is again pair 12 with one left over.
    QTest::newRow("display, 59.94 DF odd frame")
        << int(TimeDisplayWidget::DISPLAY) << null << null << tc("01:02:03:25", rate5994df()) << ""
        << ""
        << ""
        << "01:02:03,12";
    // The even frame of the same pair, 24 = 2 * 12, keeps the plain drop-frame semicolon. Only the
    // separator tells it from frame 25 in the row above.
    QTest::newRow("display, 59.94 DF even frame")
        << int(TimeDisplayWidget::DISPLAY) << null << null << tc("01:02:03:24", rate5994df()) << ""
        << ""
        << ""
        << "01:02:03;12";
    QTest::newRow("ingest, all null") << int(TimeDisplayWidget::INGEST) << null << null << null << missing << missing
                                      << missing << missing;
    // A known current time is not enough for a duration: without an in point it stays dashes.
    QTest::newRow("ingest, no in point") << int(TimeDisplayWidget::INGEST) << null << null
                                         << tc("10:00:00:24", rate25()) << missing << missing << missing
                                         << "10:00:00:24";
    // While ingesting, the duration runs from the in point to the current time, both frames
    // included. Frames 0 to 24 are 25 frames, which is one second at this rate.
    QTest::newRow("ingest, in to current") << int(TimeDisplayWidget::INGEST) << tc("10:00:00:00", rate25()) << null
                                           << tc("10:00:00:24", rate25()) << "10:00:00:00"
                                           << "00:00:01:00" << missing << "10:00:00:24";
    // In playback the duration runs to the out point and the current time plays no part. From 0:00
    // to 9:24 is 249 frames apart, so 250 frames with both ends, or ten seconds.
    QTest::newRow("playback, in to out") << int(TimeDisplayWidget::PLAYBACK) << tc("10:00:00:00", rate25())
                                         << tc("10:00:09:24", rate25()) << tc("10:00:05:00", rate25()) << "10:00:00:00"
                                         << "00:00:10:00"
                                         << "10:00:09:24"
                                         << "10:00:05:00";
    // Drop-frame numbering skips frames 00 and 01 at the start of this minute, so 00:01:00;02
    // directly follows 00:00:59;29. Counting both ends gives two frames; subtracting the digits as
    // if no number were skipped would give four.
    QTest::newRow("playback, drop-frame across a minute")
        << int(TimeDisplayWidget::PLAYBACK) << tc("00:00:59:29", rate2997df()) << tc("00:01:00:02", rate2997df())
        << tc("00:01:00:02", rate2997df()) << "00:00:59;29"
        << "00:00:00;02"
        << "00:01:00;02"
        << "00:01:00;02";
    QTest::newRow("playback, no out point") << int(TimeDisplayWidget::PLAYBACK) << tc("10:00:00:00", rate25()) << null
                                            << null << "10:00:00:00" << missing << missing << missing;
}

// Draws each row in a shown window with the display as a child, so that it has a parent whose
// background it can paint.
void TestTimeDisplay::texts()
{
    QFETCH(int, mode);
    QFETCH(Media::Timecode, in);
    QFETCH(Media::Timecode, out);
    QFETCH(Media::Timecode, current);
    QFETCH(QString, inText);
    QFETCH(QString, durationText);
    QFETCH(QString, outText);
    QFETCH(QString, currentText);

    // The parent is declared before the display, so the display is destroyed first and leaves the
    // parent's list of children. The other way round, the parent would delete an object that lives
    // on the stack.
    QWidget parent;
    parent.resize(barSize + QSize(20, 20));
    TimeDisplayWidget display(&parent, TimeDisplayWidget::Mode(mode));
    display.setGeometry(QRect(QPoint(10, 10), mode == TimeDisplayWidget::DISPLAY ? displaySize : barSize));
    display.setInTime(in);
    display.setOutTime(out);
    display.setCurrentTimecode(current);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    QString why;
    QVERIFY2(sameAsOracle(grabOf(&display), oracleOf(&display, {inText, durationText, outText, currentText}), &why),
        qPrintable(why));
}

// All the times here are at 25 frames per second, and an empty text stands for a missing time,
// which the bar shows as dashes.
void TestTimeDisplay::durations_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("duration");

    QTest::newRow("ingest") << int(TimeDisplayWidget::INGEST) << "10:00:00:00"
                            << ""
                            << "10:00:00:24"
                            << "00:00:01:00";
    QTest::newRow("ingest, no in point") << int(TimeDisplayWidget::INGEST) << ""
                                         << ""
                                         << "10:00:00:24"
                                         << "--:--:--:--";
    // The current time may be smaller than the in point when a recording passes midnight. The last
    // frame of the day and the first of the next are then two frames, not a negative length.
    QTest::newRow("ingest, across midnight") << int(TimeDisplayWidget::INGEST) << "23:59:59:24"
                                             << ""
                                             << "00:00:00:00"
                                             << "00:00:00:02";
    QTest::newRow("playback") << int(TimeDisplayWidget::PLAYBACK) << "10:00:00:00"
                              << "10:00:09:24"
                              << "10:00:05:00"
                              << "00:00:10:00";
    // With in and out on the same frame the clip still has that one frame. The missing current
    // time does not disturb the duration.
    QTest::newRow("playback, one frame") << int(TimeDisplayWidget::PLAYBACK) << "10:00:00:00"
                                         << "10:00:00:00"
                                         << ""
                                         << "00:00:00:01";
}

// The duration as the bar shows it, after the times arrive in either order.
void TestTimeDisplay::durations()
{
    QFETCH(int, mode);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, current);
    QFETCH(QString, duration);

    // Each order gets its own display, so nothing set in the first pass can help the second. This
    // catches a duration that is only worked out when one particular time arrives.
    for (const bool currentFirst : {false, true}) {
        TimeDisplayWidget display(nullptr, TimeDisplayWidget::Mode(mode));
        display.resize(barSize);
        if (currentFirst)
            display.setCurrentTimecode(tc(current, rate25()));
        display.setInTime(tc(in, rate25()));
        display.setOutTime(tc(out, rate25()));
        if (!currentFirst)
            display.setCurrentTimecode(tc(current, rate25()));
        const QString missing = QStringLiteral("--:--:--:--");
        const auto shown = [&](const QString &text) { return text.isEmpty() ? missing : text; };
        // INGEST has no out point to show, so dashes are expected there whatever the row passes to
        // setOutTime().
        const QString outShown = mode == TimeDisplayWidget::INGEST ? missing : shown(out);
        QString why;
        QVERIFY2(
            sameAsOracle(grabOf(&display), oracleOf(&display, {shown(in), duration, outShown, shown(current)}), &why),
            qPrintable(QStringLiteral("current %1: %2").arg(currentFirst ? "first" : "last", why)));
    }
}

// INGEST drops the out point but keeps the in point, and the duration changes its end from the out
// point to the current time. Here that turns ten seconds into frames 0 to 24, one second.
void TestTimeDisplay::switchingToIngestClearsTheOutTime()
{
    TimeDisplayWidget display(nullptr, TimeDisplayWidget::PLAYBACK);
    display.resize(barSize);
    display.setInTime(tc(QStringLiteral("10:00:00:00"), rate25()));
    display.setOutTime(tc(QStringLiteral("10:00:09:24"), rate25()));
    display.setCurrentTimecode(tc(QStringLiteral("10:00:00:24"), rate25()));
    display.setMode(TimeDisplayWidget::INGEST);
    QVERIFY(display.trimOutPoint().isNull());
    QCOMPARE(display.trimInPoint(), tc(QStringLiteral("10:00:00:00"), rate25()));
    QString why;
    QVERIFY2(sameAsOracle(grabOf(&display),
                 oracleOf(&display, {"10:00:00:00", "00:00:01:00", "--:--:--:--", "10:00:00:24"}), &why),
        qPrintable(why));
    // Back to playback: the duration runs to the (now missing) out point.
    display.setMode(TimeDisplayWidget::PLAYBACK);
    // The out point is not brought back by returning to PLAYBACK. The duration must become dashes
    // again instead of keeping the one second from INGEST.
    QVERIFY2(sameAsOracle(grabOf(&display),
                 oracleOf(&display, {"10:00:00:00", "--:--:--:--", "--:--:--:--", "10:00:00:24"}), &why),
        qPrintable(why));
}

// The text colour follows the palette (or a style sheet) through the painter's pen.
void TestTimeDisplay::glyphsFollowTheForeground()
{
    TimeDisplayWidget display(nullptr, TimeDisplayWidget::INGEST);
    display.resize(barSize);
    display.setCurrentTimecode(tc(QStringLiteral("12:34:56:07"), rate25()));
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::green), QColor(255, 255, 255)}) {
        // Starting from the display's current palette changes only the text colour and leaves the
        // background roles alone.
        QPalette palette = display.palette();
        palette.setColor(QPalette::WindowText, colour);
        display.setPalette(palette);
        QString why;
        QVERIFY2(sameAsOracle(grabOf(&display),
                     oracleOf(&display, {"--:--:--:--", "--:--:--:--", "--:--:--:--", "12:34:56:07"}), &why),
            qPrintable(colour.name() + QLatin1Char(' ') + why));
    }
}

// The cache once folded font and pen into one int: two combinations could meet and the second
// drew the first one's glyphs. Such a pair is sought here under that old key, and each must
// still draw in its own font and colour.
void TestTimeDisplay::fontAndPenCombinationsStayApart()
{
    // Turns a pen into bytes through its stream operator, so that all it streams, colour included,
    // takes part in the hash.
    auto penBytes = [](const QPen &pen) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << pen;
        return bytes;
    };
    // The multiplication moves the pen's hash up by 16 bits in 32-bit arithmetic that wraps. The
    // low half of the key is therefore the font's alone, and only the low 16 bits of the pen's
    // hash have any effect.
    auto oldKey
        = [&](const QFont &font, const QPen &pen) { return uint(qHash(font.key()) + 65536u * qHash(penBytes(pen))); };

    // Two fonts whose key hashes share their low 16 bits...
    const QFont base = QApplication::font();
    QHash<uint, QFont> byLowBits;
    QFont first;
    QFont second;
    for (int size = 8; size < 80 && second.family().isEmpty(); ++size) {
        for (const int weight : {QFont::Light, QFont::Normal, QFont::DemiBold, QFont::Bold, QFont::Black}) {
            for (const bool italic : {false, true}) {
                QFont font = base;
                font.setPixelSize(size);
                font.setWeight(weight);
                font.setItalic(italic);
                const uint low = qHash(font.key()) & 0xffffu;
                const auto known = byLowBits.constFind(low);
                if (known != byLowBits.constEnd() && second.family().isEmpty()) {
                    first = *known;
                    second = font;
                }
                byLowBits.insert(low, font);
            }
        }
    }
    QVERIFY2(!second.family().isEmpty(), "no two fonts share the low bits");
    // ...and two pens that make up the difference in the high bits.
    const uint wanted = ((qHash(first.key()) - qHash(second.key())) >> 16) & 0xffffu;
    // Maps the low 16 bits of a pen's hash to the latest colour that gave them. Each new colour
    // then needs one lookup for its partner instead of a comparison with all the earlier ones.
    QHash<uint, QColor> byHash;
    QPen firstPen;
    QPen secondPen;
    bool found = false;
    for (int i = 0; i < (1 << 18) && !found; ++i) {
        // The three factors and shifts spread the counter over red, green and blue, so that
        // neighbouring steps give quite different pens. Masking with 0xff keeps each channel
        // within QColor's range.
        const QColor colour((i * 37) & 0xff, (i * 101 >> 2) & 0xff, (i >> 10) & 0xff);
        const uint h = qHash(penBytes(QPen(colour))) & 0xffffu;
        // second's pen hash minus first's pen hash must be wanted.
        const auto partner = byHash.constFind((h - wanted) & 0xffffu);
        // If wanted is 0, the partner has the same hash as the new colour and could be the very
        // same colour. That would be one pen and not two, so it is refused.
        if (partner != byHash.constEnd() && *partner != colour) {
            firstPen = QPen(*partner);
            secondPen = QPen(colour);
            found = true;
        }
        byHash.insert(h, colour);
    }
    QVERIFY2(found, "no two pens make up the difference");
    // Checks the premise before any drawing: unless the two combinations meet under this key, the
    // pictures below would prove nothing about it.
    QCOMPARE(oldKey(first, firstPen), oldKey(second, secondPen));

    // The order matters: the first combination fills the cache and the second then draws the same
    // characters, which is when it could be handed the wrong glyphs.
    for (const auto &combination : {std::make_pair(first, firstPen), std::make_pair(second, secondPen)}) {
        QImage actual(160, 90, QImage::Format_ARGB32_Premultiplied);
        actual.fill(Qt::black);
        // The copy shares its pixels until one of the two is painted on, so both pictures start
        // from the same black.
        QImage oracle = actual;
        const QRect rect(4, 4, 150, 80);
        {
            // The inner blocks end each painter before its picture is read, since a painter must
            // be finished with an image before that image is used elsewhere.
            QPainter painter(&actual);
            painter.setFont(combination.first);
            painter.setPen(combination.second);
            TimeDisplayWidget::drawTimeCodeText(&painter, rect, QStringLiteral("08:"));
        }
        {
            QPainter painter(&oracle);
            painter.setFont(combination.first);
            painter.setPen(combination.second);
            drawOracleText(&painter, rect, QStringLiteral("08:"));
        }
        QString why;
        QVERIFY2(sameAsOracle(actual, oracle, &why),
            qPrintable(combination.first.key() + QLatin1Char(' ') + combination.second.color().name() + ": " + why));
    }
}

// The two pictures can only match if x, the space and A neither draw anything nor take up a cell.
// The 2, 3 and semicolon would otherwise sit further to the right than in 123;.
void TestTimeDisplay::unknownCharactersDrawNothing()
{
    QImage withOthers(200, 40, QImage::Format_ARGB32_Premultiplied);
    withOthers.fill(Qt::black);
    QImage plain = withOthers;
    const QRect rect(2, 2, 190, 30);
    {
        QPainter painter(&withOthers);
        painter.setPen(Qt::white);
        TimeDisplayWidget::drawTimeCodeText(&painter, rect, QStringLiteral("1x2 A3;"));
    }
    {
        QPainter painter(&plain);
        painter.setPen(Qt::white);
        TimeDisplayWidget::drawTimeCodeText(&painter, rect, QStringLiteral("123;"));
    }
    // An exact comparison is possible here, unlike with the oracle, because both pictures come
    // from drawTimeCodeText().
    QCOMPARE(withOthers, plain);
}

// Setting an equal timecode must not cost a repaint. A count of paint events shows this where
// comparing pictures could not, as the picture would be the same either way.
void TestTimeDisplay::noRepaintForTheSameTimecode()
{
    TimeDisplayWidget display(nullptr, TimeDisplayWidget::DISPLAY);
    display.resize(displaySize);
    display.setCurrentTimecode(tc(QStringLiteral("10:00:00:00"), rate25()));
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    WidgetEvents::Counter paints(QEvent::Paint);
    display.installEventFilter(&paints);
    // Paints still pending from showing the window are let through before the count is taken. They
    // would otherwise be blamed on the setter below.
    QCoreApplication::processEvents();
    const int before = paints.count();
    display.setCurrentTimecode(tc(QStringLiteral("10:00:00:00"), rate25()));
    QCoreApplication::processEvents();
    QCOMPARE(paints.count(), before);
    // The same fields at another rate are another timecode.
    display.setCurrentTimecode(tc(QStringLiteral("10:00:00:00"), rate2997df()));
    // update() only schedules a paint, so the test waits for the event instead of looking at once.
    QTRY_VERIFY(paints.count() > before);
    QCOMPARE(display.currentTimecode(), tc(QStringLiteral("10:00:00:00"), rate2997df()));
}

void TestTimeDisplay::sizeHints_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("display") << int(TimeDisplayWidget::DISPLAY);
    QTest::newRow("ingest") << int(TimeDisplayWidget::INGEST);
    QTest::newRow("playback") << int(TimeDisplayWidget::PLAYBACK);
}

// Works out the expected hint from a layout of its own. In DISPLAY it is one timecode wide and one
// text high; the bar modes span from the in text to the current text and add margins.
void TestTimeDisplay::sizeHints()
{
    QFETCH(int, mode);
    TimeDisplayWidget display(nullptr, TimeDisplayWidget::Mode(mode));
    display.resize(barSize);
    // The layout takes the size given to the widget just above. Both must be the same, since the
    // text positions, and through them the expected width, come from it.
    const DisplayLayout layout(display.font(), barSize, TimeDisplayWidget::Mode(mode));
    QSize expected;
    if (mode == TimeDisplayWidget::DISPLAY)
        expected = QSize(layout.timecodeWidth, layout.textHeight);
    else
        expected = QSize(layout.current.right() - layout.in.left() + 2 * (6 + 8), layout.textHeight / 2 + 23 + 2);
    QCOMPARE(display.sizeHint(), expected);
    // An equal minimum keeps a layout from squeezing the display below the room its texts need.
    QCOMPARE(display.minimumSizeHint(), expected);
}

// setFont() delivers its change event at once, so the new hint is checked without running the
// event loop. The drawing is checked as well, because new cells with glyphs of the old font would
// still give the right hint.
void TestTimeDisplay::fontChangeLaysOutAgain()
{
    TimeDisplayWidget display(nullptr, TimeDisplayWidget::PLAYBACK);
    display.resize(barSize);
    const QSize before = display.sizeHint();
    QFont larger = display.font();
    larger.setPixelSize(20);
    display.setFont(larger);
    const DisplayLayout layout(larger, barSize, TimeDisplayWidget::PLAYBACK);
    QCOMPARE(display.sizeHint(),
        QSize(layout.current.right() - layout.in.left() + 2 * (6 + 8), layout.textHeight / 2 + 23 + 2));
    // The formula alone would also pass if the font had no effect on the widths. This holds as
    // long as the test font starts out narrower than it is at 20 pixels.
    QVERIFY(display.sizeHint().width() > before.width());
    display.setCurrentTimecode(tc(QStringLiteral("01:02:03:04"), rate25()));
    QString why;
    QVERIFY2(sameAsOracle(grabOf(&display),
                 oracleOf(&display, {"--:--:--:--", "--:--:--:--", "--:--:--:--", "01:02:03:04"}), &why),
        qPrintable(why));
}

// In DISPLAY mode the widget paints its parent's background under itself; a style that draws
// nothing for a plain widget leaves the parent's own colour, never what the picture held before.
void TestTimeDisplay::displayShowsTheParentsBackground()
{
    QWidget parent;
    parent.resize(300, 100);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    parent.setPalette(palette);
    // Makes the parent fill itself with its Window colour, the colour expected at the display's
    // corners below.
    parent.setAutoFillBackground(true);
    TimeDisplayWidget display(&parent, TimeDisplayWidget::DISPLAY);
    display.setGeometry(50, 30, 200, 40);
    display.setCurrentTimecode(tc(QStringLiteral("01:02:03:04"), rate25()));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    const QImage image = grabOf(&display);
    // The corners lie outside the text. The last column and row are 199 and 39, as pixels of the
    // 200 by 40 picture count from 0.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 39), QPoint(199, 39)})
        QCOMPARE(QColor(image.pixel(corner)), QColor(0x33, 0x66, 0x99));

    // Without a parent the background is black.
    TimeDisplayWidget alone(nullptr, TimeDisplayWidget::DISPLAY);
    alone.resize(200, 40);
    QCOMPARE(QColor(grabOf(&alone).pixel(0, 0)), QColor(Qt::black));
}

namespace {

// A window with an enabled display and a second field that can take the focus from the inline
// editor. The window owns both widgets as children, so the two pointers are good for as long as
// this object lives.
struct EditorWindow
{
    EditorWindow()
    {
        window.resize(300, 120);
        auto *layout = new QVBoxLayout(&window);
        display = new TimeDisplayWidget(&window, TimeDisplayWidget::DISPLAY);
        // The fixed size keeps the layout from stretching the display, so the text stays where
        // currentRect() says it is.
        display->setFixedSize(displaySize);
        other = new QLineEdit(&window);
        layout->addWidget(display);
        layout->addWidget(other);
        display->setCurrentTimecode(tc(QStringLiteral("10:00:00:00"), rate25()));
        window.show();
        window.activateWindow();
    }

    // Waits until the window is active, without which no widget in it gets the keyboard focus.
    // Each test calls this before its first click.
    bool ready() { return QTest::qWaitForWindowActive(&window); }
    // In the display's own coordinates, which is also what click() expects.
    QRect currentRect() const { return DisplayLayout(display->font(), display->size(), display->mode()).current; }
    // Null until the display has made its editor. Closing only hides the editor, so a non-null
    // result does not mean that it is open.
    TimecodeEdit *editor() const { return display->findChild<TimecodeEdit *>(); }
    bool editorOpen() const { return editor() && editor()->isVisible(); }
    void click(const QPoint &position) { QTest::mouseClick(display, Qt::LeftButton, {}, position); }
    void clickCurrent() { click(currentRect().center()); }

    QWidget window;
    TimeDisplayWidget *display;
    QLineEdit *other;
};

} // namespace

void TestTimeDisplay::editorOpensOnlyWhenEnabled()
{
    EditorWindow w;
    QVERIFY(w.ready());
    w.clickCurrent();
    // While editing is disabled the click must not even create the editor, which is stricter than
    // finding it hidden.
    QVERIFY(!w.editor());

    w.display->setCurrentTimecodeEditorEnabled(true);
    // Only a click on the current timecode opens it.
    w.click(QPoint(2, 2));
    QVERIFY(!w.editorOpen());
    w.clickCurrent();
    QVERIFY(w.editorOpen());
    TimecodeEdit *editor = w.editor();
    QCOMPARE(editor->objectName(), QStringLiteral("currentTimecodeEditor"));
    QVERIFY(!editor->accessibleName().isEmpty());
    QVERIFY(!editor->hasFrame());
    QCOMPARE(editor->timecode(), tc(QStringLiteral("10:00:00:00"), rate25()));
    const QRect current = w.currentRect();
    // The editor sits over the text cell, 2 pixels further left and 1 higher. With 27 added to the
    // width it reaches 25 pixels past the right edge, and with 1 added to the height its bottom
    // stays level with the cell.
    QCOMPARE(
        editor->geometry(), QRect(current.left() - 2, current.top() - 1, current.width() + 27, current.height() + 1));
    QTRY_VERIFY(editor->hasFocus());

    // The current text is not drawn under the open editor.
    QString why;
    // The grab leaves children out, so the editor itself cannot hide a text drawn beneath it. Only
    // the bare background may remain.
    QVERIFY2(sameAsOracle(grabOf(w.display), backgroundOf(w.display), &why), qPrintable(why));

    // Disabled again, a click does not open it again once closed.
    w.display->setCurrentTimecodeEditorEnabled(false);
    // Moves the focus away so that the editor is surely closed before the next click; otherwise
    // that click could not show that the display stays shut.
    w.other->setFocus();
    QTRY_VERIFY(!w.editorOpen());
    w.clickCurrent();
    QVERIFY(!w.editorOpen());
}

// A report comes from Return and not from typing, and a value is reported once until it changes or
// the editor is opened again.
void TestTimeDisplay::editorReportsOnceEachOpening()
{
    EditorWindow w;
    QVERIFY(w.ready());
    w.display->setCurrentTimecodeEditorEnabled(true);
    QSignalSpy edited(w.display, &TimeDisplayWidget::currentTimecodeEdited);
    w.clickCurrent();
    QTRY_VERIFY(w.editor() && w.editor()->hasFocus());
    TimecodeEdit *editor = w.editor();
    editor->setCurrentSectionIndex(0);
    // Selecting the hours makes the first digits replace them. The editor then moves on after each
    // two-digit section, so 11223304 fills all four and reads 11:22:33:04.
    editor->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(editor, QStringLiteral("11223304"));
    QTest::keyClick(editor, Qt::Key_Return);
    // One report for eight typed digits: the values in between were not announced.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(argumentOf(edited, 0), tc(QStringLiteral("11:22:33:04"), rate25()));
    // The editor stays open; the same value again is no news.
    QVERIFY(w.editorOpen());
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(edited.count(), 1);
    // Another value is.
    editor->setCurrentSectionIndex(3);
    // The frames are the fourth section, index 3, and are edited through the millisecond section
    // of the date-time edit. Typing 05 changes only them, from 04 to 05.
    editor->setSelectedSection(QDateTimeEdit::MSecSection);
    QTest::keyClicks(editor, QStringLiteral("05"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(edited.count(), 2);
    QCOMPARE(argumentOf(edited, 1), tc(QStringLiteral("11:22:33:05"), rate25()));
    // The display itself only moves when the player reports the position back.
    QCOMPARE(w.display->currentTimecode(), tc(QStringLiteral("10:00:00:00"), rate25()));

    // Escape closes without reporting what was typed since.
    editor->setCurrentSectionIndex(3);
    editor->setSelectedSection(QDateTimeEdit::MSecSection);
    QTest::keyClicks(editor, QStringLiteral("09"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Checked without waiting: the editor must be closed by the time the key has been pressed and
    // released.
    QVERIFY(!w.editorOpen());
    QCOMPARE(edited.count(), 2);

    // Closed and opened again, the same value is reported again.
    w.display->setCurrentTimecode(tc(QStringLiteral("11:22:33:05"), rate25()));
    w.clickCurrent();
    QTRY_VERIFY(w.editor()->hasFocus());
    // The editor is kept and used again after closing. It must therefore take up the display's
    // timecode anew, here 11:22:33:05, and not the 09 typed before Escape.
    QCOMPARE(w.editor(), editor);
    QCOMPARE(editor->timecode(), tc(QStringLiteral("11:22:33:05"), rate25()));
    QTest::keyClick(editor, Qt::Key_Return);
    // This is the value of the second report, yet it counts as a third, because the memory of the
    // last report ends when the editor closes.
    QCOMPARE(edited.count(), 3);
    QCOMPARE(argumentOf(edited, 2), tc(QStringLiteral("11:22:33:05"), rate25()));
}

// Lists the ways out of the open editor. The second column tells whether leaving adds a report to
// the one that Return has already made.
void TestTimeDisplay::editorCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("reports"); // whether leaving reports the value
    QTest::newRow("Escape released") << "escape" << false;
    QTest::newRow("focus lost to a click") << "focus" << false;
    // Tab alone reports on the way out, and it does so although Return has just reported the same
    // value.
    QTest::newRow("Tab out") << "tab" << true;
    QTest::newRow("display resized") << "resize" << false;
}

void TestTimeDisplay::editorCloses()
{
    QFETCH(QString, how);
    QFETCH(bool, reports);
    EditorWindow w;
    QVERIFY(w.ready());
    w.display->setCurrentTimecodeEditorEnabled(true);
    QSignalSpy edited(w.display, &TimeDisplayWidget::currentTimecodeEdited);
    w.clickCurrent();
    QTRY_VERIFY(w.editor() && w.editor()->hasFocus());
    // The value is unchanged since opening, but nothing has been reported in this opening, so
    // Return still counts. Starting from one report makes an extra one on leaving easy to see.
    QTest::keyClick(w.editor(), Qt::Key_Return);
    QCOMPARE(edited.count(), 1);

    if (how == QLatin1String("escape")) {
        QTest::keyClick(w.editor(), Qt::Key_Escape);
    } else if (how == QLatin1String("focus")) {
        QTest::mouseClick(w.other, Qt::LeftButton);
    } else if (how == QLatin1String("tab")) {
        // Tab steps from section to section inside the editor and leaves it only from the last
        // one, so the cursor goes to index 3 first.
        w.editor()->setCurrentSectionIndex(3);
        QTest::keyClick(w.editor(), Qt::Key_Tab);
    } else {
        // A new size moves the text cells, and the open editor would no longer sit over its text.
        // The display closes it instead.
        w.display->setFixedSize(displaySize + QSize(40, 0));
    }
    QTRY_VERIFY(!w.editorOpen());
    QCOMPARE(edited.count(), reports ? 2 : 1);
    // Closing forgot the last report.
    w.clickCurrent();
    // Clicking through clickCurrent() works after the resize too, because it computes the cell
    // from the present size.
    QTRY_VERIFY(w.editor()->hasFocus());
    QTest::keyClick(w.editor(), Qt::Key_Return);
    QCOMPARE(edited.count(), reports ? 3 : 2);
    // None of the ways out changed the value, so the last report is still the timecode set by
    // EditorWindow.
    QCOMPARE(argumentOf(edited, edited.count() - 1), tc(QStringLiteral("10:00:00:00"), rate25()));
}

// Makes the QApplication that widgets and fonts need and runs the class. The moc output is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestTimeDisplay)
#include "tst_timedisplay.moc"
