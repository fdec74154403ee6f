#include "interchange/assetio/DixonSports.h"
#include "LibraryLogging.h"

#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QDomElement>

namespace AssetIO::DixonSports {

namespace {

PlayerAction playerActionOf(const QDomElement &element)
{
    PlayerAction player;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Player")) {
            player.playerName = child.attribute(QStringLiteral("Name"));
            bool ok = false;
            const int number = child.attribute(QStringLiteral("JerseyNumber")).toInt(&ok, 10);
            player.jerseyNumber = ok ? number : 0;
            player.position = child.attribute(QStringLiteral("Position"));
            player.teamName = child.attribute(QStringLiteral("TeamName"));
            qCDebug(lcLibrary) << "player:" << player.playerName;
        } else if (child.tagName() == QLatin1String("Action")) {
            Action action;
            action.text = child.attribute(QStringLiteral("Text"));
            for (QDomElement sub = child.firstChildElement(QStringLiteral("SubCategory")); !sub.isNull();
                 sub = sub.nextSiblingElement(QStringLiteral("SubCategory"))) {
                const QString value = sub.attribute(QStringLiteral("Value"));
                if (!value.isEmpty())
                    action.subCategories.append(value);
            }
            qCDebug(lcLibrary) << "action:" << action.text << action.subCategories;
            player.actions.append(action);
        }
    }
    return player;
}

// The entries below the node in document order; the pairs and player actions go to the nearest
// entry round them, so each is read once however the entries nest.
void readEntries(const QDomNode &node, int entry, QList<Entry> &entries)
{
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("LogEntry")) {
            entries.append(Entry());
            const int read = entries.size() - 1;
            readEntries(child, read, entries);
            // Once the entry is read: a line per pair would write the map so far each time.
            qCDebug(lcLibrary) << "name values:" << entries.at(read).nameValues;
            continue;
        }
        if (entry >= 0 && tag == QLatin1String("NameValue")) {
            const QString name = child.attribute(QStringLiteral("Name"));
            const QString value = child.attribute(QStringLiteral("Value"));
            if (!name.isEmpty() && !value.isEmpty())
                entries[entry].nameValues.insert(name, value);
        } else if (entry >= 0 && tag == QLatin1String("PlayerAction")) {
            entries[entry].playerActions.append(playerActionOf(child));
        }
        readEntries(child, entry, entries);
    }
}

} // namespace

QList<Entry> entriesFromXML(QDomDocument &document)
{
    QList<Entry> entries;
    readEntries(document, -1, entries);
    return entries;
}

QList<Entry> dixonFileFromXML(QDomDocument &document)
{
    return entriesFromXML(document);
}

QList<Entry> dixonFileFromXML(const QByteArray &bytes)
{
    QDomDocument document;
    if (!XmlUtils::loadDomDocument(document, bytes))
        return {};
    return entriesFromXML(document);
}

} // namespace AssetIO::DixonSports
