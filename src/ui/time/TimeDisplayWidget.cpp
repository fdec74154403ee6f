/*
 * Shows the in, duration, out and current timecodes on a bar, or the current one alone, and lets
 * the user type a new current one. Setters store a value, work out the duration where it depends
 * on it, and ask for a repaint; paintEvent then draws cached glyphs over a cached background.
 * Positions come from layout, which needs the pictures' sizes and the measured text first. What
 * the editor reports is filtered for repeats and sent out as a signal; the current timecode here
 * changes only through its setter.
 */
#include "ui/time/TimeDisplayWidget.h"
#include "LibraryLogging.h"

#include "ui/time/TimecodeEdit.h"

#include <QDataStream>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPair>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <array>

namespace {

struct Glyph
{
    QPixmap pixmap;
    QRect cell;
};

struct GlyphEntry
{
    QFont font;
    // Must not change once byCode is filled, since byCode holds pointers to the values in this
    // hash.
    QHash<ushort, Glyph> glyphs;
    // The same glyphs by character code, for the drawing loop; filled once the map is complete.
    std::array<const Glyph *, 128> byCode {};
};

// Font and pen, compared whole: a hash folded into one int could let two combinations meet and
// draw one's glyphs in the other's font or colour.
using GlyphKey = QPair<QString, QByteArray>;

// The streamed form covers the pen's colour, width and style, so pens that draw differently get
// different keys.
QByteArray penBytes(const QPen &pen)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << pen;
    return bytes;
}

// The glyphs of every font and pen used so far, for the whole process. The last combination
// asked for is kept at hand, since a display paints in one font and pen frame after frame.
class GlyphCache
{
public:
    ~GlyphCache() { qDeleteAll(m_entries); }

    const GlyphEntry *entryFor(const QFont &font, const QPen &pen, const QPaintDevice *device)
    {
        // Spares making the key, which turns the font into a string and streams the pen, for each
        // text of a frame.
        if (m_last && font == m_lastFont && pen == m_lastPen && device->logicalDpiY() == m_lastDpi)
            return m_last;
        const GlyphKey key(font.key(), penBytes(pen));
        // A reference into the map: a new key starts as null, and the assignment below stores the
        // built entry there. It stays valid because build() does not touch m_entries.
        GlyphEntry *&entry = m_entries[key];
        if (!entry)
            entry = build(font, pen, device);
        m_last = entry;
        m_lastFont = font;
        m_lastPen = pen;
        m_lastDpi = device->logicalDpiY();
        return entry;
    }

private:
    // Draws each character once into a transparent image, in the pen's colour. Digits and the
    // minus share the width of 0, the separators that of a colon, so the text keeps its width
    // while the numbers run.
    static GlyphEntry *build(const QFont &font, const QPen &pen, const QPaintDevice *device)
    {
        qCDebug(lcLibrary) << "drawTimeCodeText: initializing for font:" << font;
        auto *entry = new GlyphEntry;
        entry->font = font;
        // Measured and drawn at the target's resolution, so glyphs match its text.
        const QFontMetrics metrics(font, const_cast<QPaintDevice *>(device));
        const QRect digitCell(0, 0, metrics.horizontalAdvance(QLatin1Char('0')), metrics.height());
        const QRect separatorCell(0, 0, metrics.horizontalAdvance(QLatin1Char(':')), metrics.height());
        // Dots per inch to dots per metre, an inch being 0.0254 m: 96 / 0.0254 rounds to 3780.
        const int dotsPerMeter = qRound(device->logicalDpiX() / 0.0254);
        const int dotsPerMeterY = qRound(device->logicalDpiY() / 0.0254);
        auto add = [&](const QString &characters, const QRect &cell) {
            for (const QChar c : characters) {
                // At least 1 by 1, because a painter cannot begin on an empty image.
                QImage image(cell.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
                image.setDotsPerMeterX(dotsPerMeter);
                image.setDotsPerMeterY(dotsPerMeterY);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                painter.setFont(font);
                painter.setPen(pen);
                painter.drawText(cell, Qt::AlignCenter, QString(c));
                painter.end();
                entry->glyphs.insert(c.unicode(), Glyph {QPixmap::fromImage(image), cell});
            }
        };
        add(QStringLiteral("0123456789-"), digitCell);
        add(QStringLiteral(":;.,"), separatorCell);
        for (auto glyph = entry->glyphs.constBegin(); glyph != entry->glyphs.constEnd(); ++glyph)
            entry->byCode[glyph.key()] = &glyph.value();
        return entry;
    }

    QHash<GlyphKey, GlyphEntry *> m_entries;
    GlyphEntry *m_last = nullptr;
    QFont m_lastFont;
    QPen m_lastPen;
    int m_lastDpi = 0;
};

Q_GLOBAL_STATIC(GlyphCache, glyphCache)

QString displayText(const Media::Timecode &tc)
{
    return tc.toString(Media::Timecode::FormatDisplay);
}

} // namespace

// A child object of the widget, deleted along with it. Being a QObject lets it filter the editor's
// events and receive its signal.
class TimeDisplayWidget::TimeDisplayWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit TimeDisplayWidgetPrivate(TimeDisplayWidget *owner)
        : QObject(owner)
        , q(owner)
    {
    }

    void loadPictures();
    void measure();
    void layout(const QSize &size);
    void updateDuration();
    QPixmap buildBackground() const;
    void openEditor();
    void closeEditor(bool dropReports);
    bool editorVisible() const { return editor && editor->isVisible(); }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void onCurrentTimecodeEdited(const Media::Timecode &tc);

public:
    TimeDisplayWidget *q;
    QPixmap background;
    QPixmap arrowIn;
    QPixmap arrowInDuration;
    QPixmap arrowDurationOut;
    QPixmap arrowOutCurrent;
    QPixmap arrowCurrent;
    QPixmap labelIn;
    QPixmap labelDuration;
    QPixmap labelOut;
    QPixmap labelCurrent;
    int labelTop = 2;
    int textCentre = 23;
    int arrowTop = 23;
    int firstTextLeft = 0;
    int spacing = 8;
    int arrowWidth = 0;
    int timecodeWidth = 0;
    int textHeight = 0;
    QRect inRect;
    QRect durationRect;
    QRect outRect;
    QRect currentRect;
    Media::Timecode in;
    Media::Timecode duration;
    Media::Timecode out;
    Media::Timecode current;
    Mode mode = INGEST;
    TimecodeEdit *editor = nullptr;
    bool editorEnabled = false;
    // The last value reported during the present opening of the editor; null between openings.
    Media::Timecode lastEdited;
    bool droppingReports = false;
};

void TimeDisplayWidget::TimeDisplayWidgetPrivate::loadPictures()
{
    arrowIn = QPixmap(QStringLiteral(":/time/arrow_in"));
    arrowInDuration = QPixmap(QStringLiteral(":/time/arrow_in_duration"));
    arrowDurationOut = QPixmap(QStringLiteral(":/time/arrow_duration_out"));
    arrowOutCurrent = QPixmap(QStringLiteral(":/time/arrow_out_current"));
    arrowCurrent = QPixmap(QStringLiteral(":/time/arrow_current"));
    labelIn = QPixmap(QStringLiteral(":/time/label_in"));
    labelDuration = QPixmap(QStringLiteral(":/time/label_duration"));
    labelOut = QPixmap(QStringLiteral(":/time/label_out"));
    labelCurrent = QPixmap(QStringLiteral(":/time/label_current"));
}

// Has to run again when the font changes, as the rectangles are placed by the text's size.
void TimeDisplayWidget::TimeDisplayWidgetPrivate::measure()
{
    const QFontMetrics metrics = q->fontMetrics();
    timecodeWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00:00"));
    textHeight = metrics.height();
    layout(q->size());
}

void TimeDisplayWidget::TimeDisplayWidgetPrivate::layout(const QSize &size)
{
    labelTop = 2;
    textCentre = 23;
    arrowTop = textCentre - arrowIn.height() / 2;
    spacing = 8;
    arrowWidth = arrowInDuration.width();
    // Centres four texts, the three arrows between them and a gap on both sides of each arrow.
    // Width 600, arrows of 20 and texts of 80 give (600 - 60 - 320 - 48) / 2 = 86; the step of 116
    // then puts the texts at 86, 202, 318 and 434, which leaves 86 on the right too. In a widget
    // that is too narrow this turns negative and both ends are cut off.
    firstTextLeft = (size.width() - 3 * arrowWidth - 4 * timecodeWidth - 6 * spacing) / 2;
    inRect = QRect(firstTextLeft, textCentre - textHeight / 2, timecodeWidth, textHeight);
    const int step = arrowWidth + timecodeWidth + 2 * spacing;
    durationRect = inRect.translated(step, 0);
    outRect = inRect.translated(2 * step, 0);
    currentRect = inRect.translated(3 * step, 0);
    if (mode == DISPLAY) {
        currentRect = QRect(size.width() / 2 - (timecodeWidth - 1) / 2, size.height() / 2 - (textHeight - 1) / 2 - 3,
            timecodeWidth, textHeight);
    }
}

// INGEST counts up to the current timecode, PLAYBACK up to the out point. DISPLAY leaves the
// duration as it was, since it is not drawn there.
void TimeDisplayWidget::TimeDisplayWidgetPrivate::updateDuration()
{
    // A range without its end has no duration (counted from in alone it would read one frame).
    if (mode == INGEST)
        duration = current.isNull() ? Media::Timecode() : Media::Timecode::inclusiveDuration(in, current);
    else if (mode == PLAYBACK)
        duration = out.isNull() ? Media::Timecode() : Media::Timecode::inclusiveDuration(in, out);
}

// The result has to cover the whole widget, since WA_OpaquePaintEvent keeps Qt from clearing the
// area first.
QPixmap TimeDisplayWidget::TimeDisplayWidgetPrivate::buildBackground() const
{
    const QSize size = q->size();
    if (mode == DISPLAY) {
        QWidget *parent = q->parentWidget();
        if (!parent) {
            QPixmap black(size);
            black.fill(Qt::black);
            return black;
        }
        // The parent's background under this widget, so the display looks see-through. Styles
        // that draw nothing for a plain widget leave the parent's own colour.
        QPixmap whole(parent->size());
        whole.fill(parent->palette().color(parent->backgroundRole()));
        QPainter painter(&whole);
        QStyleOption option;
        option.initFrom(parent);
        parent->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, parent);
        painter.end();
        // geometry() is in the parent's coordinates, so this cuts out just the part the widget
        // covers.
        return whole.copy(q->geometry());
    }
    QPixmap bar(size);
    bar.fill(Qt::black);
    QPainter painter(&bar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0.0, QColor(0x26, 0x30, 0x39));
    gradient.setColorAt(0.49, QColor(0x1c, 0x21, 0x27));
    gradient.setColorAt(0.5, QColor(0x17, 0x1c, 0x22));
    gradient.setColorAt(1.0, QColor(0x1b, 0x20, 0x27));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(QRect(QPoint(0, 0), size));
    const int x0 = firstTextLeft;
    // The first and last arrows sit one gap outside the four texts, the others one gap after a
    // text. With x0 = 86, texts of 80 and gaps of 8, the second starts at 174; being 20 wide it
    // ends at 194, one gap before the duration at 202.
    painter.drawPixmap(x0 - (arrowIn.width() + spacing), arrowTop, arrowIn);
    painter.drawPixmap(x0 + spacing + timecodeWidth, arrowTop, arrowInDuration);
    painter.drawPixmap(x0 + 3 * spacing + 2 * timecodeWidth + arrowWidth, arrowTop, arrowDurationOut);
    painter.drawPixmap(x0 + 5 * spacing + 3 * timecodeWidth + 2 * arrowWidth, arrowTop, arrowOutCurrent);
    painter.drawPixmap(x0 + 7 * spacing + 4 * timecodeWidth + 3 * arrowWidth, arrowTop, arrowCurrent);
    auto label = [&](const QRect &text, const QPixmap &picture) {
        painter.drawPixmap((text.left() + text.right()) / 2 - picture.width() / 2, labelTop, picture);
    };
    label(inRect, labelIn);
    label(durationRect, labelDuration);
    label(outRect, labelOut);
    label(currentRect, labelCurrent);
    return bar;
}

void TimeDisplayWidget::TimeDisplayWidgetPrivate::openEditor()
{
    if (!editor) {
        editor = new TimecodeEdit(q);
        editor->setFrame(false);
        editor->setObjectName(QStringLiteral("currentTimecodeEditor"));
        editor->setAccessibleName(TimeDisplayWidget::tr("Go to timecode"));
        connect(editor, &TimecodeEdit::timecodeEdited, this, &TimeDisplayWidgetPrivate::onCurrentTimecodeEdited);
        editor->installEventFilter(this);
    }
    // The editor is kept between openings, so it is given the present timecode each time.
    editor->setTimecode(current);
    editor->move(currentRect.left() - 2, currentRect.top() - 1);
    editor->show();
    editor->resize(currentRect.width() + 27, currentRect.height() + 1);
    // Losing this focus later is what closes the editor, through eventFilter.
    editor->setFocus(Qt::OtherFocusReason);
}

void TimeDisplayWidget::TimeDisplayWidgetPrivate::closeEditor(bool dropReports)
{
    // Hiding the focused editor hands the focus on as if by Tab, and the editor would report its
    // value: closed by Escape or a resize, that is no entry of the user's.
    const bool wasDropping = droppingReports;
    // Hiding can enter this method again: the editor loses the focus, eventFilter calls
    // closeEditor(false), and the "or" keeps the outer call's true in force. Each call puts back
    // the value it found, so the inner one leaves true and the outer one false.
    droppingReports = droppingReports || dropReports;
    if (editor)
        editor->hide();
    droppingReports = wasDropping;
    // Forgotten so that the same timecode can be entered again at the next opening.
    lastEdited = Media::Timecode();
}

bool TimeDisplayWidget::TimeDisplayWidgetPrivate::eventFilter(QObject *watched, QEvent *event)
{
    // The event still goes on to the editor afterwards, and closeEditor(false) lets through a
    // value it reports on losing the focus.
    if (watched == editor && event->type() == QEvent::FocusOut)
        closeEditor(false);
    return QObject::eventFilter(watched, event);
}

void TimeDisplayWidget::TimeDisplayWidgetPrivate::onCurrentTimecodeEdited(const Media::Timecode &tc)
{
    // If 01:00:00:00 is reported twice during one opening, the second report is dropped.
    if (droppingReports || tc == lastEdited)
        return;
    // Tab out reports after the editor closed: that closing already forgot the last report.
    if (editorVisible())
        lastEdited = tc;
    emit q->currentTimecodeEdited(tc);
}

TimeDisplayWidget::TimeDisplayWidget(QWidget *parent, Mode mode)
    : QWidget(parent)
    , d(new TimeDisplayWidgetPrivate(this))
{
    // The mode is set first and the pictures are loaded before measuring, because layout() reads
    // both.
    d->mode = mode;
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    d->loadPictures();
    d->measure();
}

TimeDisplayWidget::~TimeDisplayWidget() = default;

void TimeDisplayWidget::setMode(Mode mode)
{
    if (mode == d->mode)
        return;
    d->mode = mode;
    // While ingesting, the current timecode ends the range; an out point kept from before would
    // still be drawn.
    if (mode == INGEST)
        d->out = Media::Timecode();
    d->updateDuration();
    update();
}

TimeDisplayWidget::Mode TimeDisplayWidget::mode() const
{
    return d->mode;
}

Media::Timecode TimeDisplayWidget::trimInPoint() const
{
    return d->in;
}

Media::Timecode TimeDisplayWidget::trimOutPoint() const
{
    return d->out;
}

Media::Timecode TimeDisplayWidget::currentTimecode() const
{
    return d->current;
}

void TimeDisplayWidget::setInTime(const Media::Timecode &tc)
{
    d->in = tc;
    d->updateDuration();
    update();
}

void TimeDisplayWidget::setOutTime(const Media::Timecode &tc)
{
    d->out = tc;
    d->updateDuration();
    update();
}

void TimeDisplayWidget::setCurrentTimecode(const Media::Timecode &tc)
{
    if (tc == d->current)
        return;
    d->current = tc;
    // Only INGEST measures up to the current timecode, so in the other modes the duration stands.
    // A null in point gives none.
    if (d->mode == INGEST)
        d->duration = d->in.isNull() ? Media::Timecode() : Media::Timecode::inclusiveDuration(d->in, d->current);
    update();
}

void TimeDisplayWidget::setCurrentTimecodeEditorEnabled(bool enable)
{
    d->editorEnabled = enable;
}

QSize TimeDisplayWidget::sizeHint() const
{
    if (d->mode == DISPLAY)
        return d->currentRect.size();
    // Only differences between the rectangles enter, so the hint does not depend on the present
    // width. With steps of 116, texts of 80 and an arrowIn of 20 it is 427 + 56 = 483 wide; a text
    // 16 high gives 8 + 23 + 2 = 33, room for the lower half of the text below its centre line and
    // a margin.
    return QSize(
        (d->currentRect.right() - d->inRect.left()) + 2 * (d->arrowIn.width() + 8), d->textHeight / 2 + 23 + 2);
}

QSize TimeDisplayWidget::minimumSizeHint() const
{
    return sizeHint();
}

// Starts at the top left of rect, which neither clips nor aligns the text. Font and pen are read
// from the painter, so they have to be set before the call.
void TimeDisplayWidget::drawTimeCodeText(QPainter *painter, const QRect &rect, const QString &text)
{
    const GlyphEntry *entry = glyphCache()->entryFor(painter->font(), painter->pen(), painter->device());
    int x = rect.left();
    for (const QChar c : text) {
        // A character without a glyph is left out and takes no room. With digits 8 wide and a
        // colon 4, "12:34" puts its characters at 0, 8, 16, 20 and 28 from the left.
        const Glyph *glyph = c.unicode() < entry->byCode.size() ? entry->byCode[c.unicode()] : nullptr;
        if (!glyph)
            continue;
        painter->drawPixmap(x, rect.top(), glyph->pixmap);
        x += glyph->cell.width();
    }
}

void TimeDisplayWidget::paintEvent(QPaintEvent *)
{
    if (d->background.isNull())
        d->background = d->buildBackground();
    QPainter painter(this);
    painter.drawPixmap(0, 0, d->background);
    painter.setFont(font());
    if (d->mode != DISPLAY) {
        drawTimeCodeText(&painter, d->inRect, displayText(d->in));
        drawTimeCodeText(&painter, d->durationRect, displayText(d->duration));
        drawTimeCodeText(&painter, d->outRect, displayText(d->out));
    }
    if (!d->editorVisible())
        drawTimeCodeText(&painter, d->currentRect, displayText(d->current));
}

void TimeDisplayWidget::resizeEvent(QResizeEvent *event)
{
    // The open editor was placed by the old layout; the next click opens it at the new place.
    if (d->editorVisible())
        d->closeEditor(true);
    d->background = QPixmap();
    d->layout(size());
    QWidget::resizeEvent(event);
}

void TimeDisplayWidget::changeEvent(QEvent *event)
{
    // The size hint follows the font, so the parent's layout has to be told to ask for it again.
    if (event->type() == QEvent::FontChange) {
        d->measure();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void TimeDisplayWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && d->editorVisible())
        d->closeEditor(true);
    QWidget::keyReleaseEvent(event);
}

void TimeDisplayWidget::mousePressEvent(QMouseEvent *event)
{
    // A press elsewhere, or with editing switched off, opens nothing; QWidget gets the event in
    // either case.
    if (d->editorEnabled && d->currentRect.contains(event->localPos().toPoint()))
        d->openEditor();
    QWidget::mousePressEvent(event);
}

#include "TimeDisplayWidget.moc"
