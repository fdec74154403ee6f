#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QDomDocument;

// DixonSports XML read into plain records: one per "LogEntry", with its name/value pairs and
// the actions logged per player. Parsing only; nothing turns them into log entries. Stateless.
namespace AssetIO::DixonSports {

struct Action
{
    QString text;
    QStringList subCategories; // the non-empty values, in document order
};

struct PlayerAction
{
    QString playerName;
    qint32 jerseyNumber = 0; // 0 when absent or not a number
    QString position;
    QString teamName;
    QList<Action> actions;
};

struct Entry
{
    QMap<QString, QString> nameValues;
    QList<PlayerAction> playerActions;
};

// Every "LogEntry" anywhere in the document, in document order, with the pairs and player
// actions whose nearest entry it is: what a nested entry holds is its own.
QList<Entry> entriesFromXML(QDomDocument &document);
QList<Entry> dixonFileFromXML(QDomDocument &document);
// Empty when the content is no XML.
QList<Entry> dixonFileFromXML(const QByteArray &bytes);

} // namespace AssetIO::DixonSports
