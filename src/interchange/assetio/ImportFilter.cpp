#include "interchange/assetio/ImportFilter.h"
#include "LibraryLogging.h"

#include <algorithm>

namespace AssetIO {

namespace {

// A null timecode equals only a null one, whatever its fields hold.
bool sameTime(const Media::Timecode &a, const Media::Timecode &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

// A time of an imported file at the target's rate; relative times are counted from the period's
// start. Only the rate changes, so a null time lands on 00:00:00:00 at that rate.
Media::Timecode placedTime(Media::Timecode time, ImportOptions options, const Media::TimecodePeriod &period)
{
    time.setFrameRate(period.frameRate());
    if (!options.absoluteTimecodes && !time.isNull())
        time += period.start();
    return time;
}

} // namespace

QList<Qorm::LogEntryData> filterLogEntries(const QList<Qorm::LogEntryData> &imported,
    const QList<Qorm::LogEntryData> &existing, ImportOptions options, const Media::TimecodePeriod &period)
{
    QList<Qorm::LogEntryData> result;
    for (const Qorm::LogEntryData &entry : imported) {
        Qorm::LogEntryData copy = entry;
        const Media::Timecode inTime = placedTime(entry.inTime(), options, period);
        // An entry without an out point keeps none.
        const Media::Timecode outTime
            = entry.outTime().isNull() ? entry.outTime() : placedTime(entry.outTime(), options, period);
        copy.setInTime(inTime);
        copy.setOutTime(outTime);

        if (!period.contains(inTime)) {
            qCDebug(lcLibrary).noquote() << "skipping entry at" << inTime.toString(Media::Timecode::FormatColon)
                                         << "as it is outside of bounds";
            continue;
        }
        if (!options.replaceExisting) {
            const bool matched = std::any_of(existing.cbegin(), existing.cend(), [&](const Qorm::LogEntryData &e) {
                return sameTime(e.inTime(), inTime) && sameTime(e.outTime(), outTime);
            });
            if (matched) {
                qCDebug(lcLibrary).noquote() << "skipping entry at" << inTime.toString(Media::Timecode::FormatColon)
                                             << "as it is matched an existing entry time";
                continue;
            }
        }
        copy.clearDirty();
        result.append(copy);
    }
    return result;
}

QList<Qorm::OldCaptureMarker> filterCaptureMarkers(const QList<Qorm::OldCaptureMarker> &imported,
    const QList<Qorm::OldCaptureMarker> &existing, ImportOptions options, const Media::TimecodePeriod &period)
{
    QList<Qorm::OldCaptureMarker> result;
    for (const Qorm::OldCaptureMarker &marker : imported) {
        Qorm::OldCaptureMarker copy = marker;
        const Media::Timecode time = placedTime(marker.time(), options, period);
        copy.setTime(time);

        if (!period.contains(time)) {
            qCDebug(lcLibrary).noquote() << "skipping marker at" << time.toString(Media::Timecode::FormatColon)
                                         << "as it is outside of bounds";
            continue;
        }
        if (!options.replaceExisting) {
            const bool matched = std::any_of(existing.cbegin(), existing.cend(),
                [&](const Qorm::OldCaptureMarker &m) { return sameTime(m.time(), time); });
            if (matched) {
                qCDebug(lcLibrary).noquote() << "skipping marker at" << time.toString(Media::Timecode::FormatColon)
                                             << "as it is matched an existing marker time";
                continue;
            }
        }
        copy.clearDirty();
        result.append(copy);
    }
    return result;
}

} // namespace AssetIO
