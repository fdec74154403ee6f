#pragma once

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QString>

// One predefined marker: the colour and comment a marker gets when the user places it with one
// key or button, and the id of its action in the shortcut registry.
struct PredefinedMarkerProperties
{
    // Invalid when nothing usable was stored.
    QColor color;
    // Also the description of the marker's action.
    QString comment;
    QString shortcutId;
    // The key the registry holds for the action; never stored with the list.
    QKeySequence keySequence;
};

// The predefined markers in the settings database store, as a JSON array of
// {"colour", "comment", "shortcut"} objects in list order. The keys live in the shortcut
// registry, under ids that follow the list positions. GUI thread only.
namespace PredefinedMarkersSettings {

extern const QString PREDEFINED_MARKERS_SHORTCUT_SECTION;

// The shortcut id of the marker at the position (from 0).
QString shortcutIdForPosition(int position);

// The stored list; every entry's action exists in the registry afterwards (created reserved and
// kept off the toolbar when missing).
QList<PredefinedMarkerProperties> restoreMarkerList();
// Replaces the stored list; the shortcut ids written follow the positions.
void storeMarkerList(const QList<PredefinedMarkerProperties> &list);

// The stored text of a list and its entries read back, without touching the registry.
QString markerListText(const QList<PredefinedMarkerProperties> &list);
QList<PredefinedMarkerProperties> parseMarkerList(const QString &text);

} // namespace PredefinedMarkersSettings
