// The time display's glyph copies against the Qt forms of the same drawing, with the same font
// and pen:
// - one text: drawTimeCodeText of "10:00:00:00" 100,000 times into an ARGB32 premultiplied
//   image, against QPainter::drawText and QPainter::drawStaticText of a prepared QStaticText;
// - the whole display: QWidget::render of the bar with the current timecode moving on a frame
//   each time, against a widget that paints the same background and the same four texts with
//   drawText, and one with a QStaticText per text.
// The set-up checks that the forms draw the texts in the same places.
#include "ui/time/TimeDisplayWidget.h"

#include "PeerRatios.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Draws the same texts through the display's own code and through Qt's, first one text alone and
// then the whole bar. The font, pen, sample text and timecodes are shared constants or helpers, so
// the sides differ only in how they draw. The single-text benchmarks run through drawTexts; the
// plain bars run through renderPlain, over a background grabbed from the real display. main
// compares the inked areas first and runs no benchmark if they disagree.
constexpr int textCount = 100000;
constexpr int renderCount = 2000;
const QString sample = QStringLiteral("10:00:00:00");
const QSize barSize(900, 40);

// A function rather than a constant because the font database needs a running QApplication. The
// file is loaded on the first call only. If that fails the family list is empty, and value(0)
// copes with this where an index would not.
QFont benchFont()
{
    static const int id
        = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(14);
    return font;
}

const QPen benchPen(QColor(0xe0, 0xe6, 0xec));

// A new QImage holds undefined pixels, so the fill is required; checkSameWork also relies on the
// black ground to tell ink from background.
QImage target()
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// One text drawn textCount times a pass by draw(painter), into the target with the bench's font
// and pen.
template<typename Draw>
void drawTexts(benchmark::State &state, Draw draw)
{
    // Declared before the painter, so the painter is destroyed first, as a paint device must
    // outlive its painter.
    QImage image = target();
    QPainter painter(&image);
    painter.setFont(benchFont());
    painter.setPen(benchPen);
    for (auto _ : state) {
        for (int i = 0; i < textCount; ++i)
            draw(painter);
    }
    state.SetItemsProcessed(state.iterations() * textCount);
}

// Its top left corner has to match the point given to drawStaticText, which takes the top left of
// the text and not its baseline.
const QRect textRect(4, 4, 190, 30);

void BM_Ours_drawTimeCodeText(benchmark::State &state)
{
    drawTexts(state, [](QPainter &painter) { TimeDisplayWidget::drawTimeCodeText(&painter, textRect, sample); });
}

void BM_Qt_drawText(benchmark::State &state)
{
    drawTexts(state, [](QPainter &painter) { painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, sample); });
}

void BM_Qt_drawStaticText(benchmark::State &state)
{
    QStaticText text(sample);
    // Lays the text out ahead of the timing. The font and the transform have to be those of the
    // painter, or Qt would lay it out again when drawing.
    text.prepare(QTransform(), benchFont());
    drawTexts(state, [&text](QPainter &painter) { painter.drawStaticText(QPoint(4, 4), text); });
}

// The bar as a plain widget paints it: a cached background and four texts, laid out as the
// display lays them out.
class PlainBar : public QWidget
{
public:
    PlainBar(bool staticText, const QPixmap &background)
        : m_staticText(staticText)
        , m_background(background)
    {
        // The background pixmap covers the whole bar, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFont(benchFont());
        resize(barSize);
        const QFontMetrics metrics(font());
        const int width = metrics.horizontalAdvance(sample);
        // Centres four texts with three gaps of 100 and six paddings of 8. With texts 80 wide:
        // (900 - 300 - 320 - 48) / 2 = 116, and a step of 196 puts them at 116, 312, 508 and 704.
        // The last ends at 784, again 116 from the edge.
        const int x0 = (barSize.width() - 3 * 100 - 4 * width - 6 * 8) / 2;
        // Centred on y = 23: a height of 17 gives a top of 23 - 8 = 15.
        for (int i = 0; i < 4; ++i)
            m_rects[i] = QRect(x0 + i * (100 + width + 16), 23 - metrics.height() / 2, width, metrics.height());
    }

    void setTexts(const std::array<QString, 4> &texts)
    {
        for (int i = 0; i < 4; ++i) {
            // In the benchmark only the fourth text changes from frame to frame, so the other
            // three are laid out once. No update() is needed, as the caller paints through
            // render().
            if (texts[i] == m_texts[i])
                continue;
            m_texts[i] = texts[i];
            m_static[i].setText(texts[i]);
            m_static[i].prepare(QTransform(), font());
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_background);
        painter.setFont(font());
        for (int i = 0; i < 4; ++i) {
            if (m_staticText)
                painter.drawStaticText(m_rects[i].topLeft(), m_static[i]);
            else
                painter.drawText(m_rects[i], Qt::AlignLeft | Qt::AlignTop, m_texts[i]);
        }
    }

private:
    const bool m_staticText;
    const QPixmap m_background;
    std::array<QRect, 4> m_rects;
    std::array<QString, 4> m_texts;
    std::array<QStaticText, 4> m_static;
};

// Has to stand above the two timecodes, since constants in a file are initialised from top to
// bottom.
const Media::FrameRate rate(25, 1, false);
const Media::Timecode in(10, 0, 0, 0, rate);
// The last frame of the tenth second: 249 frames after the in point, so 250 frames or ten seconds
// when both ends are counted.
const Media::Timecode out(10, 0, 9, 24, rate);

std::unique_ptr<TimeDisplayWidget> makeDisplay()
{
    auto display = std::make_unique<TimeDisplayWidget>(nullptr, TimeDisplayWidget::PLAYBACK);
    display->setFont(benchFont());
    QPalette palette = display->palette();
    // The text colour of the display comes from its palette, so the bench's pen colour is passed
    // in as WindowText.
    palette.setColor(QPalette::WindowText, benchPen.color());
    display->setPalette(palette);
    display->resize(barSize);
    display->setInTime(in);
    display->setOutTime(out);
    return display;
}

QPixmap barBackground()
{
    // The display's own background: drawn with a transparent pen, so without its texts.
    auto display = makeDisplay();
    QPalette palette = display->palette();
    palette.setColor(QPalette::WindowText, Qt::transparent);
    display->setPalette(palette);
    // grab() paints the widget into a pixmap without it ever being shown.
    return display->grab();
}

void BM_Ours_render(benchmark::State &state)
{
    auto display = makeDisplay();
    QImage image(barSize, QImage::Format_ARGB32_Premultiplied);
    // Kept outside the loops so that it runs on from pass to pass and no render repeats the
    // timecode before it. It reaches the out point at the 249th render and carries on past it.
    Media::Timecode current = in;
    for (auto _ : state) {
        for (int i = 0; i < renderCount; ++i) {
            current = current + 1;
            display->setCurrentTimecode(current);
            display->render(&image);
        }
    }
    state.SetItemsProcessed(state.iterations() * renderCount);
}

void renderPlain(benchmark::State &state, bool staticText)
{
    // The background is grabbed here, before the timing starts, so the plain bar pays only for
    // copying it.
    PlainBar bar(staticText, barBackground());
    QPalette palette = bar.palette();
    // A painter opened on a widget takes its pen from this colour, which is why paintEvent sets
    // none.
    palette.setColor(QPalette::WindowText, benchPen.color());
    bar.setPalette(palette);
    QImage image(barSize, QImage::Format_ARGB32_Premultiplied);
    // These three stay fixed and are formatted once; formatting the current timecode is part of
    // the timed work.
    const QString inText = in.toString(Media::Timecode::FormatDisplay);
    const QString durationText = Media::Timecode::inclusiveDuration(in, out).toString(Media::Timecode::FormatDisplay);
    const QString outText = out.toString(Media::Timecode::FormatDisplay);
    Media::Timecode current = in;
    for (auto _ : state) {
        for (int i = 0; i < renderCount; ++i) {
            current = current + 1;
            // Left to right: in, duration, out, current, matching the order of the rectangles.
            bar.setTexts({inText, durationText, outText, current.toString(Media::Timecode::FormatDisplay)});
            bar.render(&image);
        }
    }
    state.SetItemsProcessed(state.iterations() * renderCount);
}

void BM_Qt_renderDrawText(benchmark::State &state)
{
    renderPlain(state, false);
}

void BM_Qt_renderStaticText(benchmark::State &state)
{
    renderPlain(state, true);
}

// The three forms put the text in the same place: the inked columns and rows agree to a pixel.
bool checkSameWork()
{
    // Returns the box around all pixels brighter than 96. A pixel fully covered by the pen has a
    // grey of 228, so faint antialiased edges are left out. An image without ink gives an empty
    // box.
    auto inkOf = [](const QImage &image) {
        QRect ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) > 96)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        return ink;
    };
    QImage ours = target();
    QImage drawn = target();
    QImage prepared = target();
    {
        // Each painter has a block of its own, so that it has finished with its image before the
        // pixels are read.
        QPainter painter(&ours);
        painter.setFont(benchFont());
        painter.setPen(benchPen);
        TimeDisplayWidget::drawTimeCodeText(&painter, QRect(4, 4, 190, 30), sample);
    }
    {
        QPainter painter(&drawn);
        painter.setFont(benchFont());
        painter.setPen(benchPen);
        painter.drawText(QRect(4, 4, 190, 30), Qt::AlignLeft | Qt::AlignTop, sample);
    }
    {
        QPainter painter(&prepared);
        painter.setFont(benchFont());
        painter.setPen(benchPen);
        QStaticText text(sample);
        text.prepare(QTransform(), benchFont());
        painter.drawStaticText(QPoint(4, 4), text);
    }
    const QRect a = inkOf(ours);
    const QRect b = inkOf(drawn);
    const QRect c = inkOf(prepared);
    // Allows one pixel on three sides and two on the right, where small differences in glyph
    // advance add up. Testing x alone for emptiness is enough: an empty y has its right edge at
    // -1, far from that of a drawn text.
    auto near = [](const QRect &x, const QRect &y) {
        return !x.isEmpty() && std::abs(x.left() - y.left()) <= 1 && std::abs(x.right() - y.right()) <= 2
            && std::abs(x.top() - y.top()) <= 1 && std::abs(x.bottom() - y.bottom()) <= 1;
    };
    if (!near(a, b) || !near(a, c)) {
        std::fprintf(stderr, "ink differs: ours %d,%d %dx%d, drawText %d,%d %dx%d, static %d,%d %dx%d\n", a.x(), a.y(),
            a.width(), a.height(), b.x(), b.y(), b.width(), b.height(), c.x(), c.y(), c.width(), c.height());
        return false;
    }
    return true;
}

} // namespace

// These use the library's own timing; a reported time covers a full pass of 100,000 texts or 2,000
// renders.
BENCHMARK(BM_Ours_drawTimeCodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_drawText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_drawStaticText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_render)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_renderDrawText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_renderStaticText)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Needs the application for its fonts, so it cannot run any earlier.
    if (!checkSameWork())
        return EXIT_FAILURE;
    // Each of the display's two benchmarks is listed twice, once against each Qt form. The strings
    // have to match the registered names.
    const std::vector<Bench::Peer> peers = {
        {"BM_Ours_drawTimeCodeText", "BM_Qt_drawText"},
        {"BM_Ours_drawTimeCodeText", "BM_Qt_drawStaticText"},
        {"BM_Ours_render", "BM_Qt_renderDrawText"},
        {"BM_Ours_render", "BM_Qt_renderStaticText"},
    };
    return Bench::runWithPeers(argc, argv, peers);
}
