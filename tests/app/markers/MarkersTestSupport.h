#pragma once

// What the predefined-marker tests share: entries, and the registry cleared of the markers'
// actions between cases (the registry lives for the whole run).

#include "app/markers/PredefinedMarkersSettings.h"
#include "ui/shortcuts/ShortCuts.h"

#include <QAction>
#include <QStringList>

namespace MarkersTest {

const QString gSection = QStringLiteral("logging/predefined_markers");

inline QString idAt(int position)
{
    return gSection + QStringLiteral("/marker_") + QString::number(position);
}

inline PredefinedMarkerProperties marker(
    const QColor &colour, const QString &comment, const QString &id = QString(), const QKeySequence &key = {})
{
    PredefinedMarkerProperties entry;
    entry.color = colour;
    entry.comment = comment;
    entry.shortcutId = id;
    entry.keySequence = key;
    return entry;
}

// The registry's predefined-marker commands, in registration order.
inline QList<ShortCut> markerActions()
{
    QList<ShortCut> found;
    for (const ShortCut &record : ShortCuts::instance()->getAllShortCuts()) {
        if (record.id().startsWith(gSection + QLatin1Char('/')) && record.isValid())
            found << record;
    }
    return found;
}

inline QStringList idsOf(const QList<ShortCut> &records)
{
    QStringList ids;
    for (const ShortCut &record : records)
        ids << record.id();
    return ids;
}

inline void removeMarkerActions()
{
    for (const ShortCut &record : markerActions())
        ShortCuts::instance()->removeShortCut(record.id());
}

} // namespace MarkersTest
