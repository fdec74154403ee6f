#pragma once

#include <QByteArray>
#include <QString>

class QSvgRenderer;

// What Qt's SVG reader would do with an SVG from outside, found in one streaming pass (over a
// document already held to the bounds of XML from outside) before that reader sees it. Qt's
// reader loads what the document names: an <image>'s picture, decoded whole whatever its size
// (a data: one) or read from any path (a FIFO's blocks it for good), and the style sheet an
// "xml-stylesheet" instruction names. Those are taken out: the document is read without them.
// What it would build is held to the caps below; what it would draw is known once the picture's
// size is (drawingRefusal).
namespace SvgContent {

// Elements, characters of text and gradient stops together, a <use> counted as all it draws and
// a gradient as the stops it takes from another: Qt builds a node for each and draws each again
// wherever it is used.
const qint64 MaximumWeight = 100000;
// Stops of one gradient: Qt places each new one after all before it, copying them.
const qint64 MaximumGradientStops = 1024;
// Numbers in attributes (path data, points, lists): Qt keeps each, in more than twice their
// characters.
const qint64 MaximumNumbers = 4 * 1024 * 1024;
// Characters of <style> sheets, matched by Qt against every element; of one style attribute.
const qint64 MaximumStyleSheet = 256 * 1024;
const qint64 MaximumStyleAttribute = 64 * 1024;
// Style-sheet characters times elements (times siblings, for a sheet that can look at siblings).
const qint64 MaximumStyleMatching = qint64(1) << 27;
// Weight times the pixels it is drawn into: each element may cover them all.
const qint64 MaximumDrawing = qint64(1) << 33;
// What Qt's raster engine spends drawing it, in steps of its rasterizer (drawingCost): the
// cells each outline's edges pass, each found among the cells of its row, and the pixels they
// cover. A path of long edges costs the product of their number and their length in pixels.
const qint64 MaximumDrawingCost = qint64(96) << 20;
// Dashes of strokes, each an outline of its own that Qt builds whole before drawing any.
const qint64 MaximumDashes = 200000;

struct Content
{
    // What Qt's reader is to read: the document written again, in UTF-8, without what it would
    // load and without what it passes over (text outside text and style elements, comments,
    // instructions, the document type, its entities expanded), so that Qt reads no more than
    // it builds.
    QByteArray bytes;
    // Why the document is refused; empty when it is taken.
    QString refused;
    qint64 weight = 0;
    qint64 numbers = 0;
};

Content read(const QByteArray &document);

// Why drawing the content, loaded by renderer, into width x height pixels is refused; empty when
// it is taken.
QString drawingRefusal(const Content &content, QSvgRenderer &renderer, int width, int height);

// What drawing the document the renderer holds into width x height pixels costs Qt's raster
// engine, found by drawing it with an engine that only measures; past limit it stops measuring
// (and more than limit is returned). Past MaximumDashes dashes, more than limit. The renderer
// is left as it was, to draw the picture.
double drawingCost(QSvgRenderer &renderer, int width, int height, double limit);

} // namespace SvgContent
