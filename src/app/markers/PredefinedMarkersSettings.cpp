/*
 * Stores the predefined markers as JSON text in the database settings and ties each entry to an
 * action in the shortcut registry. Reading goes from the stored text through parseMarkerList,
 * which repairs unusable shortcut ids, to restoreMarkerList, which creates missing actions and
 * fills in the keys. Writing goes through markerListText, which numbers the ids by position and
 * leaves the keys out.
 */
#include "app/markers/PredefinedMarkersSettings.h"

#include "LibraryLogging.h"

#include "ui/shortcuts/ShortCuts.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QVariantList>
#include <QVariantMap>

namespace PredefinedMarkersSettings {

// Exactly two parts separated by a slash: the checks for this section compare the first two parts
// of an id with it, so a different number of parts would make them fail.
const QString PREDEFINED_MARKERS_SHORTCUT_SECTION = QStringLiteral("logging/predefined_markers");

namespace {

// Fixed names, never translated: a list stored under one language must read under another.
const QString ColourMember = QStringLiteral("colour");
const QString CommentMember = QStringLiteral("comment");
const QString ShortcutMember = QStringLiteral("shortcut");

Settings::Key listKey()
{
    static const Settings::Key key = Settings::Key("predefined_marks") + Settings::Key("/") + Settings::Key("desc");
    return key;
}

// Text that is no colour name, and a value of an unrelated type or a missing one, give an invalid
// colour.
QColor colourOf(const QVariant &value)
{
    if (value.type() == QVariant::String)
        return QColor(value.toString());
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

} // namespace

QString shortcutIdForPosition(int position)
{
    return PREDEFINED_MARKERS_SHORTCUT_SECTION + QStringLiteral("/marker_") + QString::number(position);
}

QString markerListText(const QList<PredefinedMarkerProperties> &list)
{
    QVariantList entries;
    for (int i = 0; i < list.size(); ++i) {
        QVariantMap entry;
        // The name has the form #rrggbb, so any transparency is not stored.
        entry.insert(ColourMember, list.at(i).color.name());
        entry.insert(CommentMember, list.at(i).comment);
        // The entry's own shortcutId is ignored. After a reorder, the registry has to be numbered
        // by position too, or the stored entries meet the wrong keys.
        entry.insert(ShortcutMember, shortcutIdForPosition(i));
        entries << entry;
    }
    return QString::fromUtf8(JSON::VariantToJSON(entries));
}

QList<PredefinedMarkerProperties> parseMarkerList(const QString &text)
{
    QList<PredefinedMarkerProperties> list;
    if (text.isEmpty())
        return list;
    const QVariant parsed = JSON::JSONToVariant(text);
    // Text that is not a JSON array yields an empty list, just as empty text does.
    if (parsed.type() != QVariant::List)
        return list;
    for (const QVariant &element : parsed.toList()) {
        // An element that is not an object becomes an empty map and still yields an entry, so the
        // entries after it keep their positions.
        const QVariantMap map = element.toMap();
        PredefinedMarkerProperties entry;
        entry.color = colourOf(map.value(ColourMember));
        entry.comment = map.value(CommentMember).toString();
        entry.shortcutId = map.value(ShortcutMember).toString();
        // Other clients write this list too. An id outside the markers' section would hand the
        // marker another command (which the settings page then renames or removes), and an empty
        // one an action nobody finds again: such an entry takes the id of its position.
        if (entry.shortcutId.section(QLatin1Char('/'), 0, 1) != PREDEFINED_MARKERS_SHORTCUT_SECTION
            || entry.shortcutId.section(QLatin1Char('/'), 2).isEmpty()) {
            // The size before appending is the position of this entry: a third entry stored with a
            // foreign id takes the one ending in marker_2.
            const QString own = shortcutIdForPosition(list.size());
            qCWarning(lcLibrary) << "predefined marker" << list.size() << "stored with the shortcut id"
                                 << entry.shortcutId << "takes" << own;
            entry.shortcutId = own;
        }
        list << entry;
    }
    return list;
}

QList<PredefinedMarkerProperties> restoreMarkerList()
{
    const QString text = Settings::instance()->value(listKey(), QString(), Settings::DatabaseStore).toString();
    QList<PredefinedMarkerProperties> list = parseMarkerList(text);
    ShortCuts *registry = ShortCuts::instance();
    int created = 0;
    for (PredefinedMarkerProperties &entry : list) {
        // An action that already exists supplies its key and is otherwise left as it is; its
        // description is not updated from the stored comment.
        if (registry->getShortCutByID(entry.shortcutId).isValid()) {
            if (QAction *action = registry->getAction(entry.shortcutId))
                entry.keySequence = action->shortcut();
            continue;
        }
        // Named by creation order: the main window finds the entry by its id, not by this name.
        const QString name
            = QCoreApplication::translate("PredefinedMarkersSettings", "Predefined marker ") + QString::number(created);
        // Counts the missing actions, not the positions: if the first two entries have actions and
        // the third has none, the third is named with 0.
        ++created;
        if (registry->createAction(entry.shortcutId, name, entry.comment, QIcon(), QKeySequence())) {
            registry->setReserved(entry.shortcutId, true);
            registry->setAllowOnToolbar(entry.shortcutId, false);
            // The key is read back from the action instead of assuming the empty one passed above.
            // If the creation fails, the entry stays in the list without a key.
            if (QAction *action = registry->getAction(entry.shortcutId))
                entry.keySequence = action->shortcut();
        }
    }
    return list;
}

void storeMarkerList(const QList<PredefinedMarkerProperties> &list)
{
    Settings::instance()->setValue(listKey(), markerListText(list), Settings::DatabaseStore, Settings::Plain);
}

} // namespace PredefinedMarkersSettings
