#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

// Qt's QVariant reader trusts the counts in a data stream: a list said to hold 2^31 elements is
// reserved before one is read. Data streams from outside (reply bodies, typed settings values)
// are walked with every count checked against the bytes that are left, and read only when the
// walk passes.
namespace Util {

// What a walk lets through besides lists, maps, texts, numbers, dates and the program's own
// registered types.
struct VariantRules
{
    // Whether the JSON text of a stored JSON value may be handed to Qt's JSON reader; without
    // such a check JSON values are refused.
    std::function<bool(const QByteArray &text)> jsonText;
    // The value types of settings as well: sizes, points, rectangles, lines, colours, key
    // sequences, fonts and locales, whose readers take a bounded number of bytes.
    bool settingsTypes = false;
};

// What a stored setting value may hold, in the local settings file and in the settings
// database alike: the value types of settings, no JSON values.
const VariantRules &settingsValueRules();

// Walks one variant from the stream as QVariant's reader would read it (following the stream's
// version), without building it; false when Qt's reader would trust a count the data cannot
// hold, nest without bound, or meet a type whose reader trusts its data. The stream is left
// wherever the walk stopped. A refused walk puts why in refusal, in a few words for a log
// ("the data ends inside the value", "type QPolygon not allowed here").
bool walkVariant(QDataStream &stream, const VariantRules &rules = VariantRules(), QString *refusal = nullptr);

// One variant read from the stream after a walk over a copy of what is left. When the walk
// refuses it, nothing is read: the stream's status becomes ReadCorruptData, the value is invalid,
// refusal says why and the result is false. Otherwise the result is true and the read's own
// outcome is the stream's status (a stream that was not Ok is left alone).
bool readWalkedVariant(
    QDataStream &stream, QVariant &value, const VariantRules &rules = VariantRules(), QString *refusal = nullptr);

// One date-time read from the stream after its fields (day, time of day, time kind, offset or zone) are
// checked as a variant's are. When they are refused nothing is read: the stream's status becomes
// ReadCorruptData (ReadPastEnd when the stream ends inside them) and the result is false. A
// stream that was not Ok is left alone.
bool readCheckedDateTime(QDataStream &stream, QDateTime &dateTime);

} // namespace Util
