#include "media/kernels/BandRecords.h"
#include "media/kernels/KernelPath.h"
#include "media/kernels/PlanarScalers.h"
#include "media/pictures/Bands.h"

#include "KernelTestSupport.h"

#include <QtTest>

using Media::FrameSize;
using namespace KernelTest;

namespace {

using Scaler = void (*)(
    const FrameSize &, const FrameSize &, const quint8 *, const quint8 *, const quint8 *, quint8 *, quint8 *, quint8 *);
using Decimator
    = void (*)(const FrameSize &, int, const quint8 *, const quint8 *, const quint8 *, quint8 *, quint8 *, quint8 *);

enum Kind { K444, K422, K420, K411 };

// Chroma samples per line and chroma lines of each destination layout.
int chromaWidth(Kind kind, int w)
{
    return kind == K444 ? w : (kind == K411 ? w / 4 : w / 2);
}
int chromaLines(Kind kind, int h)
{
    return kind == K420 ? h / 2 : h;
}

Scaler scalerFor(Kind kind)
{
    switch (kind) {
    case K444:
        return Media::scale_yuv444p_to_yuv444p;
    case K422:
        return Media::scale_yuv444p_to_yuv422p;
    case K420:
        return Media::scale_yuv444p_to_yuv420p;
    default:
        return Media::scale_yuv444p_to_yuv411p;
    }
}

// Source line of destination line i: pairs aligned to even lines, positions accumulated.
int referenceLine(int H, int h, int i)
{
    const int vstep = int(qint64(H) * 65536 / h);
    int e = 0;
    for (int p = 0; p < i / 2; ++p)
        e += 2 * vstep;
    const int line = i % 2 == 0 ? (e >> 16) & ~1 : (e >> 16) | 1;
    return qMin(line, H - 1);
}

struct Picture
{
    Picture(int w, int h, Kind kind)
        : y(w, h)
        , cb(qMax(1, chromaWidth(kind, w)), qMax(1, chromaLines(kind, h)))
        , cr(qMax(1, chromaWidth(kind, w)), qMax(1, chromaLines(kind, h)))
    {
        y.fill(0x5A);
        cb.fill(0x5A);
        cr.fill(0x5A);
    }
    bool guardsIntact() const { return y.guardsIntact() && cb.guardsIntact() && cr.guardsIntact(); }
    QByteArray all() const { return y.content() + cb.content() + cr.content(); }
    GuardedPlane y, cb, cr;
};

int clampedAt(const quint8 *line, int W, int i)
{
    return line[qMin(i, W - 1)];
}

// The box filters written out per output, from the formulas.
int box8(const quint8 *l, int W, int x, int o)
{
    auto s = [&](int i) { return clampedAt(l, W, x + i); };
    const int a = 21 * s(2) + s(2) / 4, b = 21 * s(5) + s(5) / 4;
    if (o == 0)
        return 3 * (s(0) + s(1) + a / 32) / 8;
    if (o == 1)
        return 3 * (s(3) + s(4) + a / 64 + b / 64) / 8;
    return 3 * (s(6) + s(7) + b / 32) / 8;
}
int box4(const quint8 *l, int W, int x, int o)
{
    auto d = [&](int i) { return clampedAt(l, W, x + i); };
    const int a = 21 * d(1) + d(1) / 4, b = 21 * d(2) + d(2) / 4;
    const int l0 = d(0) + a / 64, l1 = a / 32 + b / 32, l2 = d(3) + b / 64;
    return o == 0 ? l0 / 2 + l0 / 4 : (o == 1 ? 3 * l1 / 4 : 3 * l2 / 4);
}
int box3(const quint8 *l, int W, int x, int o)
{
    // Outputs 0 … 3 from the first six samples, 4 … 7 from the next six.
    auto r = [&](int i) { return clampedAt(l, W, x + 6 * (o / 4) + i); };
    const int L[4] = {r(0) + r(1) / 2, r(2) + r(1) / 2, r(3) + r(4) / 2, r(5) + r(4) / 2};
    return (21 * L[o % 4] + L[o % 4] / 4) / 32;
}

// The whole expected destination for one kind, sizes and source.
void expected(Kind kind, int W, int H, int w, int h, const QByteArray &sy, const QByteArray &scb, const QByteArray &scr,
    Picture &out)
{
    const int hstep = int(qint64(W) * 65536 / w);
    const bool box
        = W == 1920 && ((kind == K422 && (w == 720 || w == 1440 || w == 1280)) || (kind != K444 && w == 720));
    const int step = hstep >> 16;
    const int cw = chromaWidth(kind, w);
    for (int i = 0; i < h; ++i) {
        const int s = referenceLine(H, h, i);
        const quint8 *ly = reinterpret_cast<const quint8 *>(sy.constData()) + s * W;
        const quint8 *lc[2] = {reinterpret_cast<const quint8 *>(scb.constData()) + s * W,
            reinterpret_cast<const quint8 *>(scr.constData()) + s * W};
        quint8 *dy = out.y.data() + i * w;
        const bool chromaLine = kind != K420 || (i % 2 == 0 && i / 2 < h / 2);
        const int chromaRow = kind == K420 ? i / 2 : i;
        quint8 *dc[2] = {out.cb.data() + chromaRow * cw, out.cr.data() + chromaRow * cw};
        for (int x = 0; x < w; ++x) {
            if (kind == K444) {
                const int at = int(qint64(x) * hstep >> 16);
                dy[x] = ly[at];
                dc[0][x] = lc[0][at];
                dc[1][x] = lc[1][at];
            } else if (box) {
                const int t = x / 8;
                const int start = int(qint64(t) * 8 * hstep >> 16);
                const int o = x % 8;
                if (w == 1440)
                    dy[x] = quint8(box4(ly, W, start + 4 * (o / 3), o % 3));
                else if (w == 1280)
                    dy[x] = quint8(box3(ly, W, start, o));
                else
                    dy[x] = quint8(box8(ly, W, start + 8 * (o / 3), o % 3));
            } else {
                const int unit = kind == K411 ? 4 : 2;
                const int at = int(qint64(x / unit) * unit * hstep >> 16);
                dy[x] = quint8(clampedAt(ly, W, at + (x % unit) * step));
            }
        }
        if (kind == K444 || !chromaLine)
            continue;
        for (int j = 0; j < cw; ++j) {
            int at;
            if (box) {
                const int perStep = kind == K411 ? 2 : 4;
                const int spacing = w == 1280 ? 2 * step : (kind == K411 ? (hstep >> 14) & ~3 : (hstep >> 15) & ~1);
                at = int(qint64(j / perStep) * 8 * hstep >> 16) + (j % perStep) * spacing;
            } else {
                at = int(qint64(j) * (kind == K411 ? 4 : 2) * hstep >> 16);
            }
            dc[0][j] = quint8(clampedAt(lc[0], W, at));
            dc[1][j] = quint8(clampedAt(lc[1], W, at));
        }
    }
}

} // namespace

class TestPlanarScalers : public QObject
{
    Q_OBJECT

private slots:
    void lineMap();
    void boxFilterLevels_data();
    void boxFilterLevels();
    void againstReference_data();
    void againstReference();
    void equalSizesCopy();
    void paddedDestination_data();
    void paddedDestination();
    void bandsAgree();
    void tenBit();
    void decimation_data();
    void decimation();
};

void TestPlanarScalers::lineMap()
{
    // 1080 → 576: lines 0 … 7 from 0, 1, 2, 3, 6, 7, 10, 11.
    QVector<int> lines;
    for (int i = 0; i < 8; ++i)
        lines << Media::pairSourceLine(1080, 576, i);
    QCOMPARE(lines, QVector<int>({0, 1, 2, 3, 6, 7, 10, 11}));
    // Even lines from even source lines, odd from odd, for any pair of heights.
    for (int H : {3, 480, 1080})
        for (int h : {5, 288, 1080, 2160})
            for (int i = 0; i < h; ++i) {
                QCOMPARE(Media::pairSourceLine(H, h, i), referenceLine(H, h, i));
                if (H % 2 == 0)
                    QCOMPARE(Media::pairSourceLine(H, h, i) % 2, i % 2);
            }
    // An odd source height scaled up: the odd line of the last pair is the last source line.
    QCOMPARE(Media::pairSourceLine(3, 8, 7), 2);
}

void TestPlanarScalers::boxFilterLevels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("8 to 3, 235") << 720 << 235 << QByteArray("\xea\xea\xea", 3);
    QTest::newRow("4 to 3, 255") << 1440 << 255 << QByteArray("\xfd\xfd\xfe", 3);
    QTest::newRow("3 to 2, 235") << 1280 << 235 << QByteArray("\xe9\xe9\xe9\xe9", 4);
    for (int width : {720, 1440, 1280})
        QTest::addRow("%d, 0", width) << width << 0 << QByteArray(3, 0);
}

void TestPlanarScalers::boxFilterLevels()
{
    QFETCH(int, width);
    QFETCH(int, level);
    QFETCH(QByteArray, first);
    const QByteArray plane(1920 * 2, char(level));
    Picture out(width, 2, K422);
    Media::scale_yuv444p_to_yuv422p(FrameSize(1920, 2), FrameSize(width, 2),
        reinterpret_cast<const quint8 *>(plane.constData()), reinterpret_cast<const quint8 *>(plane.constData()),
        reinterpret_cast<const quint8 *>(plane.constData()), out.y.data(), out.cb.data(), out.cr.data());
    QVERIFY(out.guardsIntact());
    QCOMPARE(out.y.content().left(first.size()), first);
}

void TestPlanarScalers::againstReference_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<FrameSize>("source");
    QTest::addColumn<FrameSize>("destination");
    const QVector<QPair<FrameSize, FrameSize>> sizes = {
        {FrameSize(1920, 12), FrameSize(720, 7)},
        {FrameSize(1920, 9), FrameSize(1440, 11)},
        {FrameSize(1920, 10), FrameSize(1280, 5)},
        {FrameSize(1920, 6), FrameSize(960, 6)},
        {FrameSize(33, 7), FrameSize(17, 13)},
        {FrameSize(5, 3), FrameSize(11, 8)},
        {FrameSize(64, 16), FrameSize(3, 1)},
        {FrameSize(1, 1), FrameSize(7, 5)},
        {FrameSize(100, 9), FrameSize(100, 9)},
        // Half the width: every even sample, in vector blocks and their tails.
        {FrameSize(2, 3), FrameSize(1, 2)},
        {FrameSize(34, 3), FrameSize(17, 3)},
        {FrameSize(64, 2), FrameSize(32, 1)},
        {FrameSize(66, 5), FrameSize(33, 3)},
        {FrameSize(130, 4), FrameSize(65, 2)},
    };
    const char *names[] = {"444", "422", "420", "411"};
    for (int kind = 0; kind < 4; ++kind)
        for (const auto &pair : sizes)
            QTest::addRow("%s %dx%d to %dx%d", names[kind], pair.first.width(), pair.first.height(),
                pair.second.width(), pair.second.height())
                << kind << pair.first << pair.second;
}

void TestPlanarScalers::againstReference()
{
    QFETCH(int, kind);
    QFETCH(FrameSize, source);
    QFETCH(FrameSize, destination);
    const Kind k = Kind(kind);
    const int count = source.width() * source.height();
    GuardedPlane sy = GuardedPlane::source(count, 1), scb = GuardedPlane::source(count, 1),
                 scr = GuardedPlane::source(count, 1);
    sy.fillRandom(1);
    scb.fillRandom(2);
    scr.fillRandom(3);
    Picture want(destination.width(), destination.height(), k);
    expected(k, source.width(), source.height(), destination.width(), destination.height(), sy.content(), scb.content(),
        scr.content(), want);
    for (Media::KernelPath path : availablePaths()) {
        const Media::ScopedKernelPath forced(path);
        Picture out(destination.width(), destination.height(), k);
        scalerFor(k)(
            source, destination, sy.data(), scb.data(), scr.data(), out.y.data(), out.cb.data(), out.cr.data());
        const QString where = pathName(path);
        QVERIFY2(out.guardsIntact(), qPrintable(where));
        QVERIFY2(out.y.content() == want.y.content(), qPrintable(where));
        QVERIFY2(out.cb.content() == want.cb.content(), qPrintable(where));
        QVERIFY2(out.cr.content() == want.cr.content(), qPrintable(where));
    }
}

void TestPlanarScalers::equalSizesCopy()
{
    const FrameSize size(37, 11);
    const QByteArray plane = randomBytes(37 * 11, 5);
    for (int bands = 1; bands <= 8; ++bands) {
        Media::ScopedBandCount count(bands);
        Picture out(37, 11, K444);
        const quint8 *p = reinterpret_cast<const quint8 *>(plane.constData());
        Media::scale_yuv444p_to_yuv444p(size, size, p, p, p, out.y.data(), out.cb.data(), out.cr.data());
        QCOMPARE(out.all(), plane + plane + plane);
    }
}

// The band tasks write a destination whose lines are padded: every plane's lines, chroma as well
// as luma, follow the given bytes per line (chroma at a half or a quarter of it), and the
// padding is left alone.
void TestPlanarScalers::paddedDestination_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<FrameSize>("source");
    QTest::addColumn<FrameSize>("destination");
    QTest::addColumn<int>("bytesPerLine");
    const char *names[] = {"444", "422", "420", "411"};
    for (int kind = 0; kind < 4; ++kind) {
        QTest::addRow("%s 33x7 to 17x13 in 24", names[kind]) << kind << FrameSize(33, 7) << FrameSize(17, 13) << 24;
        QTest::addRow("%s 40x6 to 40x6 in 64", names[kind]) << kind << FrameSize(40, 6) << FrameSize(40, 6) << 64;
        QTest::addRow("%s 64x9 to 32x5 in 36", names[kind]) << kind << FrameSize(64, 9) << FrameSize(32, 5) << 36;
    }
}

void TestPlanarScalers::paddedDestination()
{
    QFETCH(int, kind);
    QFETCH(FrameSize, source);
    QFETCH(FrameSize, destination);
    QFETCH(int, bytesPerLine);
    using Band = void (*)(int, int, Media::TransferPlanarSrcParams, Media::TransferPlanarDestParams);
    const Band bands[] = {Media::scale_yuv444p_to_yuv444p_band, Media::scale_yuv444p_to_yuv422p_band,
        Media::scale_yuv444p_to_yuv420p_band, Media::scale_yuv444p_to_yuv411p_band};
    const Kind k = Kind(kind);
    const int count = source.width() * source.height();
    const QByteArray sy = randomBytes(count, 11), scb = randomBytes(count, 12), scr = randomBytes(count, 13);
    auto bytes = [](const QByteArray &plane) { return reinterpret_cast<const quint8 *>(plane.constData()); };

    Picture unpadded(destination.width(), destination.height(), k);
    scalerFor(k)(source, destination, bytes(sy), bytes(scb), bytes(scr), unpadded.y.data(), unpadded.cb.data(),
        unpadded.cr.data());

    const int cw = qMax(1, chromaWidth(k, destination.width()));
    const int ch = qMax(1, chromaLines(k, destination.height()));
    const int chromaStride = k == K444 ? bytesPerLine : (k == K411 ? bytesPerLine / 4 : bytesPerLine / 2);
    GuardedPlane y(destination.width(), destination.height(), bytesPerLine);
    GuardedPlane cb(cw, ch, chromaStride), cr(cw, ch, chromaStride);
    Media::TransferPlanarSrcParams in;
    in.size = source;
    in.bytesPerLine = source.width();
    in.planes[0] = bytes(sy);
    in.planes[1] = bytes(scb);
    in.planes[2] = bytes(scr);
    Media::TransferPlanarDestParams out;
    out.size = destination;
    out.bytesPerLine = bytesPerLine;
    out.planes[0] = y.data();
    out.planes[1] = cb.data();
    out.planes[2] = cr.data();
    runInBands(destination.height(), 3, [&](int first, int lines) { bands[kind](first, lines, in, out); });

    QVERIFY(y.guardsIntact());
    QVERIFY(cb.guardsIntact());
    QVERIFY(cr.guardsIntact());
    QCOMPARE(y.content(), unpadded.y.content());
    QCOMPARE(cb.content(), unpadded.cb.content());
    QCOMPARE(cr.content(), unpadded.cr.content());
}

void TestPlanarScalers::bandsAgree()
{
    // 1080 lines in up to 8 bands (135 lines each: bands starting on odd lines) give the picture of
    // one band, for every kind and for a box filter.
    const FrameSize source(1920, 1080);
    const QByteArray plane = randomBytes(1920 * 1080, 9);
    const quint8 *p = reinterpret_cast<const quint8 *>(plane.constData());
    for (int kind = 0; kind < 4; ++kind) {
        for (const FrameSize &destination : {FrameSize(720, 1080), FrameSize(2048, 1080), FrameSize(333, 541)}) {
            QByteArray first;
            for (int bands = 1; bands <= 8; ++bands) {
                Media::ScopedBandCount count(bands);
                Picture out(destination.width(), destination.height(), Kind(kind));
                scalerFor(Kind(kind))(source, destination, p, p, p, out.y.data(), out.cb.data(), out.cr.data());
                QVERIFY(out.guardsIntact());
                if (bands == 1)
                    first = out.all();
                QCOMPARE(out.all(), first);
            }
        }
    }
    // Line 135, the first of the second band, is the odd line of pair 67: an odd source line.
    QCOMPARE(Media::pairSourceLine(1080, 1080, 135) % 2, 1);
}

void TestPlanarScalers::tenBit()
{
    // 16-bit samples copied unchanged (no masking) under the same line-pair rule.
    const FrameSize source(9, 5), destination(4, 7);
    const QByteArray plane = randomBytes(2 * 9 * 5, 3);
    GuardedPlane y(2 * 4 * 7, 1), cb(2 * 4 * 7, 1), cr(2 * 4 * 7, 1);
    const quint8 *p = reinterpret_cast<const quint8 *>(plane.constData());
    Media::scale_yuv444p10_to_yuv444p10(source, destination, p, p, p, y.data(), cb.data(), cr.data());
    QVERIFY(y.guardsIntact() && cb.guardsIntact() && cr.guardsIntact());
    QByteArray want;
    const int hstep = 9 * 65536 / 4;
    for (int i = 0; i < 7; ++i)
        for (int x = 0; x < 4; ++x)
            want += plane.mid(2 * (referenceLine(5, 7, i) * 9 + (x * hstep >> 16)), 2);
    QCOMPARE(y.content(), want);
    QCOMPARE(cr.content(), want);
}

void TestPlanarScalers::decimation_data()
{
    QTest::addColumn<int>("code");
    for (int code = 0; code <= 5; ++code)
        QTest::addRow("code %d", code) << code;
}

void TestPlanarScalers::decimation()
{
    QFETCH(int, code);
    const int W = 70, H = 37;
    const QByteArray plane = randomBytes(W * H, 17);
    const QByteArray words = randomBytes(2 * W * H, 18);
    const quint8 *p = reinterpret_cast<const quint8 *>(plane.constData());
    const quint8 *q = reinterpret_cast<const quint8 *>(words.constData());
    const bool valid = code >= 1 && code <= 4;
    const int F = 1 << code, w = W >> code, h = H >> code;
    const int area = qMax(1, W * H);
    struct Out
    {
        GuardedPlane y, cb, cr;
    };
    auto make = [&](int bytes) { return Out {GuardedPlane(bytes, 1), GuardedPlane(bytes, 1), GuardedPlane(bytes, 1)}; };
    Out o444 = make(area), o422 = make(area), o420 = make(area), o10 = make(2 * area);
    for (Out *o : {&o444, &o422, &o420, &o10}) {
        o->y.fill(0x5A);
        o->cb.fill(0x5A);
        o->cr.fill(0x5A);
    }
    const FrameSize size(W, H);
    Media::scale_yuv444p_to_yuv444p(size, code, p, p, p, o444.y.data(), o444.cb.data(), o444.cr.data());
    Media::scale_yuv444p_to_yuv422p(size, code, p, p, p, o422.y.data(), o422.cb.data(), o422.cr.data());
    Media::scale_yuv444p_to_yuv420p(size, code, p, p, p, o420.y.data(), o420.cb.data(), o420.cr.data());
    Media::scale_yuv444p10_to_yuv444p10(size, code, q, q, q, o10.y.data(), o10.cb.data(), o10.cr.data());
    if (!valid) {
        for (Out *o : {&o444, &o422, &o420})
            QCOMPARE(o->y.content(), QByteArray(area, 0x5A));
        QCOMPARE(o10.y.content(), QByteArray(2 * area, 0x5A));
        return;
    }
    const int k = F == 2 ? 2 : 4;
    const int k10 = qMin(F, 8);
    for (int i = 0; i < h; ++i) {
        for (int m = 0; m < w; ++m) {
            int sum = 0, sum10 = 0;
            for (int j = 0; j < k; ++j)
                sum += p[F * i * W + F * m + j];
            for (int j = 0; j < k10; ++j)
                sum10 += (q[2 * (F * i * W + F * m + j)] | (q[2 * (F * i * W + F * m + j) + 1] << 8)) & 0x3FF;
            QCOMPARE(int(o444.y.data()[i * w + m]), sum / k);
            QCOMPARE(int(o444.cr.data()[i * w + m]), sum / k);
            QCOMPARE(int(o422.y.data()[i * w + m]), sum / k);
            QCOMPARE(o10.cb.data()[2 * (i * w + m)] | (o10.cb.data()[2 * (i * w + m) + 1] << 8), sum10 / k10);
        }
        for (int j = 0; j < w / 2; ++j) {
            QCOMPARE(o422.cb.data()[i * (w / 2) + j], p[F * i * W + 2 * F * j]);
            if (i % 2 == 0 && i / 2 < h / 2)
                QCOMPARE(o420.cr.data()[(i / 2) * (w / 2) + j], p[F * i * W + 2 * F * j]);
        }
    }
    for (Out *o : {&o444, &o422, &o420, &o10})
        QVERIFY(o->y.guardsIntact() && o->cb.guardsIntact() && o->cr.guardsIntact());
}

QTEST_APPLESS_MAIN(TestPlanarScalers)
#include "tst_planarscalers.moc"
