#pragma once

#include "media/core/Timecode.h"

#include <QList>
#include <QString>
#include <QVariant>

// Readers of the values of system messages, which arrive as variants converted from the JSON
// of the bus: numbers, texts, lists and maps. None fails: what is missing or not a number reads
// as 0 (or an empty text, an invalid timecode), and the handlers' validity tests skip it.
namespace Qorm::MessageValues {

// The integer value; texts that are not numbers, lists, maps and nothing read as 0.
int id(const QVariant &value);
// The value read as an unsigned integer, carried in an int as the register takes it.
int unsignedId(const QVariant &value);
// The map entry under the key read as an id; 0 when the value is no map or lacks the key.
int mapId(const QVariant &value, const QString &key);
bool hasKey(const QVariant &value, const QString &key);
// Every element that can become an integer (a text that is no number gives 0); lists and maps
// among the elements are passed over. A value that is no list gives no ids.
QList<int> convertibleIds(const QVariant &value);
// Every element read as an integer, so that lists and maps among them give 0.
QList<int> allIds(const QVariant &value);

// The action of a "files:<action>:<what>" name: exactly three non-empty parts.
struct FilesMessageName
{
    enum Form { Malformed, Unknown, Known };
    Form form = Malformed;
    QString action;
};
FilesMessageName readFilesMessageName(const QString &name);

// The end timecode of a recording waypoint: hours, minutes, seconds, frames and the rational
// frame rate joined by ":"; invalid when the text does not parse.
Media::Timecode waypointTimecode(const QVariant &value);

} // namespace Qorm::MessageValues
