#pragma once

// What the tests of the keyboard commands share.

#include "ui/shortcuts/ShortCuts.h"
#include "util/settings/Settings.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVariant>

// Default commands that many of the tests use.
const QString gUndo = QStringLiteral("misc/undo");
const QString gRedo = QStringLiteral("misc/redo");
const QString gSearch = QStringLiteral("misc/search");

inline ShortCuts *registry()
{
    return ShortCuts::instance();
}

inline QStringList idsOf(const QList<ShortCut> &records)
{
    QStringList ids;
    for (const ShortCut &record : records)
        ids << record.id();
    return ids;
}

// The ids of the toolbar's command buttons, left to right.
inline QStringList toolbarIds(QToolBar *toolbar)
{
    QStringList ids;
    for (QAction *action : toolbar->actions()) {
        const ShortCut record = registry()->getShortCutForAction(action);
        if (record.isValid())
            ids << record.id();
    }
    return ids;
}

// Key lists written as the stored overrides are: portable texts, "; " between sequences.
inline QList<QKeySequence> keyList(const QString &texts)
{
    QList<QKeySequence> keys;
    for (const QString &text : texts.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        keys << QKeySequence::fromString(text, QKeySequence::PortableText);
    return keys;
}

inline QString keyTexts(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &key : keys)
        texts << key.toString(QKeySequence::PortableText);
    return texts.join(QStringLiteral("; "));
}

// The colour of an icon's picture in a mode, read at its middle (the fixture pictures are flat).
inline QColor iconColour(const QIcon &icon, QIcon::Mode mode)
{
    const QImage image = icon.pixmap(QSize(32, 32), mode, QIcon::Off).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// A picture of one colour, such as a toolbar's logo.
inline QPixmap filled(int width, int height, const QColor &colour)
{
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

inline Settings::Key overrideKey(const QString &id)
{
    return Settings::Key(QStringLiteral("shortcuts/") + id);
}

inline Settings::Key toolbarKey(int index)
{
    return Settings::Key(QStringLiteral("shortcuts/toolbars/%1").arg(index));
}

// The settings in a file of their own, for the test's life. Made before anything reads them.
class LocalSettings
{
public:
    LocalSettings() { Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf"))); }
    bool isValid() const { return m_folder.isValid(); }
    QString file() const { return m_folder.filePath(QStringLiteral("zuredi.conf")); }
    // Everything stored goes.
    static void clear()
    {
        Settings::instance()->clear();
        Settings::instance()->flush();
    }

private:
    QTemporaryDir m_folder;
};
