#pragma once

#include <QString>

class QDateTime;

// Substitution of placeholders in texts that users write, such as metadata templates.
namespace Replace {

// "%n" (either case), optionally followed by groups "(width)" or "(width,offset)", becomes
// offset + number in decimal, padded with zeros to the width of its last group.
QString substituteNumber(QString text, int number);

// "%dt" becomes the ISO 8601 date and time, "%d" the date and "%t" the time.
QString substituteDateTime(QString text, const QDateTime &dateTime);
QString substituteDateTime(QString text);

} // namespace Replace
