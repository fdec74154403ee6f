#pragma once

// One font and style wherever the widget tests run, so layouts built on font metrics, and golden
// pictures of text, are the same every time.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

namespace TestFont {

// DejaVu Sans (fonts-dejavu-core) at a pixel size, so the screen's resolution plays no part, with
// the Fusion style and its palette.
inline bool use(int pixelSize)
{
    static const int id
        = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return false;
    QFont font(families.first());
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    return true;
}

} // namespace TestFont
