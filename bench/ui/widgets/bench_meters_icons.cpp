// Painting the audio meters and the icon panel's cells as the widgets do, beside the same
// drawing from pictures scaled once per size (the floor):
// - a meter pair: 10,000 paints of the logging preview's two lying meters (QWidget::render of
//   each), their levels moving on every paint, against two plain widgets that draw the same
//   unlit and lit parts from pictures scaled to their size beforehand;
// - 64 icon cells holding 1080p pictures: 100 repaints of the panel's view (the first one
//   scales every picture; the pixmap cache is emptied before each pass), against the same panel
//   given pictures already cut to the cell's picture area.
// The set-up checks that both forms draw the same pixels.
#include "ui/resources/KitResources.h"
#include "ui/widgets/AudioChannel.h"
#include "ui/widgets/IconPanel.h"
#include "ui/widgets/IconPanelItemDelegate.h"
#include "ui/widgets/IconPanelView.h"

#include "PeerRatios.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int meterPaints = 10000;
constexpr int iconRepaints = 100;
constexpr int cellCount = 64;
const QSize meterSize(200, 10);
const QSize pictureArea(65, 45);

const QString litPath = QStringLiteral(":/style/volume-display-horizontal-enabled");
const QString unlitPath = QStringLiteral(":/style/volume-display-horizontal-disabled");

// The floor of a lying meter: its pictures scaled to its size once, the lit part drawn from the
// left as far as the level reaches on the decibel scale.
class PlainMeter : public QWidget
{
public:
    PlainMeter()
        : m_lit(QPixmap(litPath).scaled(meterSize, Qt::IgnoreAspectRatio, Qt::FastTransformation))
        , m_unlit(QPixmap(unlitPath).scaled(meterSize, Qt::IgnoreAspectRatio, Qt::FastTransformation))
    {
        setFixedSize(meterSize);
    }
    void setLevel(double level)
    {
        m_level = level;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_unlit);
        const double v = AudioChannel::litShare(m_level, 1.0, AudioChannel::Decibel);
        if (v > 0)
            painter.drawPixmap(QPoint(0, 0), m_lit, QRect(0, 0, int(v * meterSize.width()), meterSize.height()));
    }

private:
    QPixmap m_lit;
    QPixmap m_unlit;
    double m_level = 0;
};

struct Setup
{
    AudioChannel *meters[2] = {};
    PlainMeter *plainMeters[2] = {};
    IconPanel *panel = nullptr;
    IconPanel *floorPanel = nullptr;
};

Setup *g = nullptr;

double levelAt(int i)
{
    return (i % 100) / 100.0;
}

QImage meterTarget()
{
    QImage image(meterSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

template<typename Meter>
void paintPairs(benchmark::State &state, Meter *const (&meters)[2])
{
    QImage image = meterTarget();
    for (auto _ : state) {
        for (int i = 0; i < meterPaints; ++i) {
            for (int side = 0; side < 2; ++side) {
                meters[side]->setLevel(levelAt(i + side * 37));
                meters[side]->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * meterPaints * 2);
}

void BM_MeterPair(benchmark::State &state)
{
    paintPairs(state, g->meters);
}

void BM_MeterPairFloor(benchmark::State &state)
{
    paintPairs(state, g->plainMeters);
}

QImage viewTarget(IconPanel *panel)
{
    QImage image(panel->view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

void repaintCells(benchmark::State &state, IconPanel *panel)
{
    QWidget *viewport = panel->view()->viewport();
    QImage image = viewTarget(panel);
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear();
        state.ResumeTiming();
        for (int i = 0; i < iconRepaints; ++i)
            viewport->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    state.SetItemsProcessed(state.iterations() * iconRepaints * cellCount);
}

void BM_IconCells1080p(benchmark::State &state)
{
    repaintCells(state, g->panel);
}

void BM_IconCellsFloor(benchmark::State &state)
{
    repaintCells(state, g->floorPanel);
}

BENCHMARK(BM_MeterPair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeterPairFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconCells1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconCellsFloor)->Unit(benchmark::kMillisecond);

QPixmap picture1080p(int i)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
    QPainter painter(&image);
    painter.fillRect(0, 0, 960, 540, QColor::fromHsv((i * 91) % 360, 255, 120));
    return QPixmap::fromImage(image);
}

IconPanel *makePanel(const QList<QPixmap> &pictures)
{
    auto *panel = new IconPanel;
    QStringList names;
    for (int i = 0; i < cellCount; ++i)
        names << QStringLiteral("value %1").arg(i);
    panel->setValues(names, pictures);
    panel->setSelected({names.at(3), names.at(40)});
    panel->resize(1200, 400);
    panel->ensurePolished();
    panel->view()->doItemsLayout();
    return panel;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KitResources::install();

    Setup setup;
    std::unique_ptr<AudioChannel> meters[2];
    std::unique_ptr<PlainMeter> plainMeters[2];
    for (int side = 0; side < 2; ++side) {
        meters[side] = std::make_unique<AudioChannel>();
        meters[side]->setPixmaps(QPixmap(litPath), QPixmap(unlitPath));
        meters[side]->setOrientation(Qt::Horizontal);
        meters[side]->setFixedSize(meterSize);
        meters[side]->resize(meterSize);
        plainMeters[side] = std::make_unique<PlainMeter>();
        setup.meters[side] = meters[side].get();
        setup.plainMeters[side] = plainMeters[side].get();
    }

    QList<QPixmap> large;
    QList<QPixmap> cut;
    for (int i = 0; i < cellCount; ++i) {
        large << picture1080p(i);
        cut << IconPanelItemDelegate::filling(large.last(), pictureArea);
    }
    std::unique_ptr<IconPanel> panel(makePanel(large));
    std::unique_ptr<IconPanel> floorPanel(makePanel(cut));
    setup.panel = panel.get();
    setup.floorPanel = floorPanel.get();
    g = &setup;

    // Both forms draw the same pixels.
    QImage ours = meterTarget();
    QImage floor = meterTarget();
    for (double level : {0.0, 0.05, 0.3, 1.0}) {
        meters[0]->setLevel(level);
        plainMeters[0]->setLevel(level);
        meters[0]->render(&ours, QPoint(), QRegion(), QWidget::RenderFlags());
        plainMeters[0]->render(&floor, QPoint(), QRegion(), QWidget::RenderFlags());
        if (ours != floor) {
            std::fprintf(stderr, "the meters disagree at level %g\n", level);
            return 1;
        }
    }
    QImage cells = viewTarget(panel.get());
    QImage floorCells = viewTarget(floorPanel.get());
    panel->view()->viewport()->render(&cells, QPoint(), QRegion(), QWidget::RenderFlags());
    floorPanel->view()->viewport()->render(&floorCells, QPoint(), QRegion(), QWidget::RenderFlags());
    if (cells != floorCells || panel->view()->model()->rowCount() != cellCount) {
        std::fprintf(stderr, "the icon cells disagree\n");
        return 1;
    }
    std::printf("meters %dx%d from %dx%d pictures; %d cells of %dx%d pictures in a %dx%d view\n", meterSize.width(),
        meterSize.height(), QPixmap(litPath).width(), QPixmap(litPath).height(), cellCount, large.first().width(),
        large.first().height(), cells.width(), cells.height());

    const int result = Bench::runWithPeers(
        argc, argv, {{"BM_MeterPair", "BM_MeterPairFloor"}, {"BM_IconCells1080p", "BM_IconCellsFloor"}});
    g = nullptr;
    return result;
}
