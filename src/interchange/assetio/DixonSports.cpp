#include "interchange/assetio/DixonSports.h"
#include "LibraryLogging.h"

#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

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

} // namespace

QList<Entry> entriesFromXML(QDomDocument &document)
{
    QList<Entry> entries;
    const QDomNodeList logEntries = document.elementsByTagName(QStringLiteral("LogEntry"));
    for (int i = 0; i < logEntries.size(); ++i) {
        const QDomElement logEntry = logEntries.at(i).toElement();
        Entry entry;
        const QDomNodeList pairs = logEntry.elementsByTagName(QStringLiteral("NameValue"));
        for (int p = 0; p < pairs.size(); ++p) {
            const QDomElement pair = pairs.at(p).toElement();
            const QString name = pair.attribute(QStringLiteral("Name"));
            const QString value = pair.attribute(QStringLiteral("Value"));
            if (!name.isEmpty() && !value.isEmpty())
                entry.nameValues.insert(name, value);
            qCDebug(lcLibrary) << "name values:" << entry.nameValues;
        }
        const QDomNodeList players = logEntry.elementsByTagName(QStringLiteral("PlayerAction"));
        for (int p = 0; p < players.size(); ++p)
            entry.playerActions.append(playerActionOf(players.at(p).toElement()));
        entries.append(entry);
    }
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
