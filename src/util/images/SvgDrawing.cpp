#include "util/images/SvgContent.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace SvgContent {
namespace {

// Qt's anti-aliasing rasterizer keeps the cells of a band of rows in a pool of this many; it
// starts with bands of BandRows rows and halves a band whose cells overflow the pool, down to
// a row (then it grows the pool and starts again).
const double PoolCells = 224;
const double BandRows = 32;
// Rasterizing a row the outline spans (its spans blended), in cells walked.
const double RowCost = 50;
// Lengths beyond any picture, held to keep sums finite.
const double FarOut = double(1 << 23);

// One outline as Qt's rasterizer takes it: its edges, each clipped to the rows of the picture.
// The rasterizer walks every cell an edge passes (also those left or right of the picture, held
// at its border) once for each band the edge reaches, and finds each among the cells of its
// row; a band holds as many rows as the pool has room for their cells. So an outline of many
// long edges costs about their number times their length times the rows: 2,500 edges across
// 1024 x 1024 pixels take Qt 14 s. The edges are given twice: first to count the cells of each
// row (and so the bands), then to add up the walks.
class Outline
{
public:
    // The outline reaches rows top to bottom at most.
    Outline(int width, int height, double top, double bottom)
        : width(width)
        , height(height)
    {
        first = int(std::floor(std::max(top, 0.0)));
        const int last = int(std::ceil(std::min(bottom, double(height))));
        rows = std::max(last - first, 0) + 2;
        cells.assign(size_t(rows) + 1, 0);
        inPicture.assign(size_t(rows) + 1, 0);
    }

    static double rowsReached(double top, double bottom, int height)
    {
        return std::max(std::min(bottom, double(height)) - std::max(top, 0.0), 0.0) + 2;
    }

    // An edge from a to b in pixels (times edges alike); widened adds to its rows above and below
    // and to its cells, extraPerRow to its cells in each row.
    void edge(QPointF a, QPointF b, double widened = 0, double extraPerRow = 0, int times = 1)
    {
        if (!counted)
            edges += times;
        // Qt draws nothing of a path with a coordinate that is no number.
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
            return;
        const double top = std::min(a.y(), b.y()) - widened;
        const double bottom = std::max(a.y(), b.y()) + widened;
        if (!(bottom >= 0 && top <= height))
            return;
        const double dy = std::abs(b.y() - a.y());
        // Only the part within the rows is walked, its cells left or right of the picture as one.
        const double clippedTop = std::max(top, 0.0);
        const double clippedBottom = std::min(bottom, double(height));
        const double spanned = clippedBottom - clippedTop;
        const double left = std::min(a.x(), b.x()) - widened;
        const double right = std::max(a.x(), b.x()) + widened;
        double dx = std::max(std::min(right, width + 1.0) - std::max(left, -1.0), 0.0);
        if (dy > 0 && spanned < dy)
            dx = std::min(dx, (right - left) * spanned / dy);
        const double span = std::max(spanned, 1.0);
        const double walk = std::min(((span + dx) / span + extraPerRow) * times, FarOut * FarOut) * span;
        const double wide = right - left;
        const double inside = std::max(std::min(right, double(width)) - std::max(left, 0.0), 0.0);
        const double within = wide > 0 ? inside / wide : (left >= 0 && left <= width ? 1.0 : 0.0);
        // The rows of the edge, whole.
        const int from = std::min(std::max(int(std::floor(clippedTop)) - first, 0), rows - 1);
        const int to = std::min(std::max(int(std::ceil(clippedTop + span)) - first, from + 1), rows);
        if (!counted) {
            const double perRow = walk / (to - from);
            cells[size_t(from)] += perRow;
            cells[size_t(to)] -= perRow;
            inPicture[size_t(from)] += perRow * within;
            inPicture[size_t(to)] -= perRow * within;
        } else {
            walked += walk * (1 + bandsTo[size_t(to)] - bandsTo[size_t(from)]);
        }
    }

    // After the first pass: the cells of each row, the bands and what finding cells and blending
    // rows cost.
    void count()
    {
        counted = true;
        bandsTo.assign(size_t(rows) + 1, 0);
        double inRowAll = 0;
        double inRowPicture = 0;
        for (int row = 0; row < rows; ++row) {
            inRowAll += cells[size_t(row)];
            inRowPicture += inPicture[size_t(row)];
            double band = 0;
            if (inRowAll > 1e-9) {
                const double inRow = std::min(std::max(inRowPicture, 0.0), double(width)) + std::min(inRowAll, 2.0);
                // Bands are halved until their rows' cells fit the pool.
                const double bandRows = std::exp2(std::floor(std::log2(std::max(PoolCells / inRow, 1.0))));
                band = 1 / std::min(bandRows, BandRows);
                found += inRowAll * inRow / 8 + RowCost;
            }
            bandsTo[size_t(row) + 1] = bandsTo[size_t(row)] + band;
        }
    }

    // After the second pass: the cost, in cells walked, of rasterizing the outline.
    double cost() const { return walked + found + double(edges) * std::max(bandsTo.back(), 1.0); }

    qint64 edges = 0;

private:
    int width;
    int height;
    int first = 0;
    int rows = 0;
    bool counted = false;
    std::vector<double> cells;
    std::vector<double> inPicture;
    std::vector<double> bandsTo;
    double walked = 0;
    double found = 0;
};

// What is drawn: a path, or the points of a polygon as Qt hands them over (not copied into one).
class Shape
{
public:
    explicit Shape(const QPainterPath &path)
        : path(&path)
    {
    }
    Shape(const QPointF *points, int count)
        : points(points)
        , count(count)
    {
    }

    int size() const { return path ? path->elementCount() : count; }

    // The box of its points; a curve lies within its control points.
    QRectF bounds() const
    {
        if (path)
            return path->controlPointRect();
        if (count <= 0)
            return QRectF();
        double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, points[i].x());
            right = std::max(right, points[i].x());
            top = std::min(top, points[i].y());
            bottom = std::max(bottom, points[i].y());
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

    // Its edges in pixels, a curve taken as its control points; a closed shape's subpaths closed.
    template<typename Edge>
    void edges(const QTransform &transform, bool closed, Edge edge) const
    {
        if (!path) {
            for (int i = 1; i < count; ++i)
                edge(transform.map(points[i - 1]), transform.map(points[i]));
            if (closed && count > 1)
                edge(transform.map(points[count - 1]), transform.map(points[0]));
            return;
        }
        QPointF start;
        QPointF last;
        for (int i = 0; i < path->elementCount(); ++i) {
            const QPainterPath::Element element = path->elementAt(i);
            const QPointF point = transform.map(QPointF(element.x, element.y));
            if (element.isMoveTo()) {
                if (closed && i > 0)
                    edge(last, start);
                start = point;
            } else {
                edge(last, point);
            }
            last = point;
        }
        if (closed && path->elementCount() > 0)
            edge(last, start);
    }

private:
    const QPainterPath *path = nullptr;
    const QPointF *points = nullptr;
    int count = 0;
};

// A paint engine that draws nothing and adds up what Qt's raster engine would spend drawing the
// same: the cells of the outlines it fills and strokes and the pixels they cover.
class Measuring : public QPaintEngine
{
public:
    Measuring(int width, int height, double limit)
        : QPaintEngine(AllFeatures)
        , width(width)
        , height(height)
        , limit(limit)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    Type type() const override { return User; }

    void drawPath(const QPainterPath &path) override { draw(Shape(path), true); }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        draw(Shape(points, count), mode != PolylineMode);
    }

    // Qt fills a rectangle that is only moved and scaled row by row, without an outline.
    void drawRects(const QRectF *rects, int count) override
    {
        const QTransform transform = painter()->combinedTransform();
        for (int i = 0; i < count && !over(); ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            if (transform.type() > QTransform::TxScale) {
                draw(Shape(path), true);
                continue;
            }
            spent += 1;
            if (painter()->brush().style() != Qt::NoBrush) {
                covered(rects[i]);
                const QRectF drawn = transform.mapRect(rects[i]) & QRectF(0, 0, width, height);
                if (drawn.isValid())
                    spent += drawn.height();
            }
            draw(Shape(path), false);
        }
    }

    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override { covered(r); }
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { covered(r); }
    void drawTiledPixmap(const QRectF &r, const QPixmap &, const QPointF &) override { covered(r); }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        if (!over())
            QPaintEngine::drawTextItem(p, textItem);
    }

    // Also when a sum is no number.
    bool over() const { return !(spent <= limit); }
    double spent = 0;
    qint64 dashes = 0;

private:
    // Blending a pixel costs a fraction of walking a cell; filling one with an opaque colour less.
    void covered(const QRectF &r)
    {
        const QRectF drawn = painter()->combinedTransform().mapRect(r) & QRectF(0, 0, width, height);
        const QBrush &brush = painter()->brush();
        const bool opaque = painter()->opacity() >= 1 && brush.style() == Qt::SolidPattern && brush.isOpaque();
        if (drawn.isValid())
            spent += drawn.width() * drawn.height() / (opaque ? 16 : 10);
    }

    void draw(const Shape &path, bool fillable)
    {
        if (over() || path.size() <= 0)
            return;
        const QTransform transform = painter()->combinedTransform();
        // Walking the path costs at least one step per element, drawn or not.
        spent += path.size();
        if (over())
            return;
        if (fillable && painter()->brush().style() != Qt::NoBrush) {
            covered(path.bounds());
            fill(path, transform);
        }
        const QPen pen = painter()->pen();
        if (pen.style() != Qt::NoPen)
            stroke(path, transform, pen);
    }

    // Whether an outline reaching these rows, of that many edges, is to be measured: counting
    // its rows costs their number, and is not begun past the limit.
    bool measurable(const QRectF &reach, double edges)
    {
        const double rows = Outline::rowsReached(reach.top(), reach.bottom(), height);
        spent += edges;
        if (!std::isfinite(rows) || over() || spent + rows > limit) {
            spent = std::numeric_limits<double>::infinity();
            return false;
        }
        return rows > 2;
    }

    void fill(const Shape &path, const QTransform &transform)
    {
        const QRectF reach = transform.mapRect(path.bounds());
        if (!measurable(reach, path.size()))
            return;
        Outline outline(width, height, reach.top(), reach.bottom());
        const auto edges = [&](QPointF a, QPointF b) { outline.edge(a, b); };
        path.edges(transform, true, edges);
        outline.count();
        path.edges(transform, true, edges);
        spent += outline.cost();
    }

    // A pen of a pixel or less is drawn along the path, each pixel once; a wider one is drawn as
    // the outline of the pen swept along the path (two edges to each, a join or cap at each
    // point), a dashed one as that of each dash.
    void stroke(const Shape &path, const QTransform &transform, const QPen &pen)
    {
        const double scale = pen.isCosmetic() ? 1.0 : std::sqrt(std::abs(transform.determinant()));
        const double width = std::max(pen.widthF(), pen.isCosmetic() ? 1.0 : 0.0) * scale;
        const bool thin = (pen.widthF() == 0 ? 1.0 : width) <= 1.0;
        double length = 0;
        path.edges(
            transform, false, [&](QPointF a, QPointF b) { length += std::min(QLineF(a, b).length(), 4 * FarOut); });
        double pattern = 0;
        if (pen.style() != Qt::SolidLine) {
            pattern = patternLength(pen.dashPattern());
            pattern *= (pen.widthF() > 0 ? pen.widthF() : 1) * scale;
            if (!std::isfinite(pattern))
                pattern = 0;
        }
        // Qt draws a pattern too fine for the picture as a solid line.
        const QRectF extent = transform.mapRect(path.bounds()) & QRectF(0, 0, this->width, height);
        const double across = std::max(extent.width(), extent.height());
        double perLength = 0;
        if (pattern > 0 && across / pattern <= 10000) {
            const double count = length / pattern;
            dashes += qint64(std::min(count, 1e15));
            perLength = 1 / pattern;
        }
        if (thin) {
            // Drawn clipped to the picture: at most its width and height in pixels an edge.
            const QRectF picture(-1, -1, this->width + 2, height + 2);
            path.edges(transform, false, [&](QPointF a, QPointF b) {
                const QRectF box = QRectF(a, b).normalized();
                spent += 1;
                if (box.right() >= picture.left() && box.left() <= picture.right() && box.bottom() >= picture.top()
                    && box.top() <= picture.bottom())
                    spent += std::min(std::max(box.width(), box.height()), picture.width() + picture.height());
            });
            return;
        }
        const double half = width / 2;
        const QRectF reach = transform.mapRect(path.bounds()).adjusted(-width, -width, width, width);
        if (!measurable(reach, 3.0 * path.size()))
            return;
        Outline outline(this->width, height, reach.top(), reach.bottom());
        const auto edges = [&](QPointF a, QPointF b) {
            // Each dash adds two caps across the pen, along the edge's rows.
            const double dashCells = 2 * perLength * std::min(QLineF(a, b).length(), 4 * FarOut) * (width + 1);
            const double rows = std::max(std::abs(b.y() - a.y()) + width, 1.0);
            outline.edge(a, b, half, dashCells / rows, 2);
            outline.edge(b, b, width * 2);
        };
        path.edges(transform, false, edges);
        outline.count();
        path.edges(transform, false, edges);
        outline.edges += 2 * qint64(std::min(length * perLength, 1e15));
        spent += outline.cost();
    }

    // A pattern many strokes share (one inherited from a group) is summed once: the pattern
    // held keeps its entries where they are, so the same entries mean the same pattern.
    double patternLength(const QVector<qreal> &pattern)
    {
        if (pattern.constData() != lastPattern.constData() || pattern.size() != lastPattern.size()) {
            lastPattern = pattern;
            lastLength = 0;
            for (const qreal dash : pattern)
                lastLength += std::max(dash, qreal(0));
        }
        return lastLength;
    }

    int width;
    int height;
    double limit;
    QVector<qreal> lastPattern;
    double lastLength = 0;
};

class MeasuredDevice : public QPaintDevice
{
public:
    MeasuredDevice(int width, int height, double limit)
        : engine(width, height, limit)
        , width(width)
        , height(height)
    {
    }

    QPaintEngine *paintEngine() const override { return &engine; }

    int metric(PaintDeviceMetric metric) const override
    {
        // As the image Qt's reader draws into.
        static const QImage like(1, 1, QImage::Format_ARGB32_Premultiplied);
        switch (metric) {
        case PdmWidth:
            return width;
        case PdmHeight:
            return height;
        case PdmWidthMM:
            return int(width * 1000 / std::max(like.dotsPerMeterX(), 1));
        case PdmHeightMM:
            return int(height * 1000 / std::max(like.dotsPerMeterY(), 1));
        case PdmDpiX:
            return like.logicalDpiX();
        case PdmDpiY:
            return like.logicalDpiY();
        case PdmPhysicalDpiX:
            return like.physicalDpiX();
        case PdmPhysicalDpiY:
            return like.physicalDpiY();
        case PdmNumColors:
            return like.colorCount();
        case PdmDepth:
            return like.depth();
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

    mutable Measuring engine;

private:
    int width;
    int height;
};

} // namespace

double drawingCost(QSvgRenderer &renderer, int width, int height, double limit)
{
    if (width <= 0 || height <= 0 || !renderer.isValid())
        return 0;
    MeasuredDevice device(width, height, limit);
    {
        QPainter painter(&device);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    // Dashes are built whole, each its own outline, before any is drawn.
    if (device.engine.over() || device.engine.dashes > MaximumDashes)
        return std::numeric_limits<double>::infinity();
    return device.engine.spent;
}

} // namespace SvgContent
