#pragma once

#include <QFont>
#include <QPalette>
#include <QProxyStyle>

#include <memory>

class VelmorantStylePrivate;

// The product's compiled-in font ":/style/fonts/<name>", registered once and cached by name. A
// missing or unreadable resource is logged and gives the default font; nothing is cached then,
// so the next request tries again.
QFont loadFont(const QString &name);

// The application style: the platform's default style with the product's dark palette, its own
// frames, group boxes, tree branches, tab close buttons and check box and radio button
// indicators, no focus rectangles or splitter handles, fixed slider metrics and the directory
// trees' pictures. The start-up installs it before the application style sheet, which refines
// the look on top of it.
class VelmorantStyle : public QProxyStyle
{
    Q_OBJECT
public:
    VelmorantStyle();
    ~VelmorantStyle() override;

    // Views get a darker base and trees a narrow indentation; buttons get hover events; a widget
    // with the property "qorm-font" gets the compiled-in font it names. The base style's widget
    // polishing is not run.
    void polish(QWidget *widget) override;
    // Replaces the palette with the product's.
    void polish(QPalette &palette) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override;
    // SP_CustomBase + 1 to + 12: the folder, server and device pictures of the directory trees.
    QPixmap standardPixmap(
        StandardPixmap pixmap, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;

    // Text as drawItemText draws it; size and state are there for callers that pass them.
    void drawGlowItemText(QPainter *painter, const QRect &rect, int size, QStyle::State state, int alignment,
        const QPalette &palette, bool enabled, const QString &text,
        QPalette::ColorRole textRole = QPalette::NoRole) const;

private:
    std::unique_ptr<VelmorantStylePrivate> d;
};
