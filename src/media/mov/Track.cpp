/*
 * Turns a track's sample table, media header and edit list into a frame duration, an edit length
 * and a decode start time, and maps edited frame indexes onto raw samples with them. init()
 * derives the three values, directly or through initAfterFragments(); the frame duration is 0
 * until then, so editedSampleCount() gives no frames. Lookups check the index against that count,
 * then go by index for varying durations, by index from the first edited sample where fragments
 * left gaps, and by time otherwise. rawIndexForEditedIndex(), findEditedSample() and
 * findEditedSamples() have to choose alike, or they would disagree about which sample a frame is.
 */
#include "media/mov/Track.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace Mov {

namespace {

// 2^63: doubles at or beyond it (either sign) do not convert to a 64-bit integer.
const double Int64Limit = 9223372036854775808.0;

// A sum overflows only when both terms have the same sign, so the sign of b tells which end was
// passed: the largest value plus 1 stays the largest value.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

} // namespace

Track::Track() = default;

Track::~Track() = default;

int Track::timescale() const
{
    return m_mediaHeader ? m_mediaHeader->timescale() : 0;
}

bool Track::isVFR() const
{
    return m_sampleTable && !m_sampleTable->allSamplesHaveSameDuration();
}

double Track::sampleDuration()
{
    return m_sampleTable ? m_sampleTable->sampleDurationByIndex(0) : 0;
}

// Reads m_frameDuration, so that has to be set first: 100 samples of 1001 give 100100, but 0 while
// the frame duration is still 0.
double Track::editDuration()
{
    // Fragments' gaps last too.
    if (m_sampleTable && m_sampleTable->hasGaps())
        return double(m_sampleTable->totalTime());
    return rawSampleCount() * m_frameDuration;
}

bool Track::readStsdTypeSpecificPart(Binary::Reader)
{
    return true;
}

void Track::setSampleTable(std::unique_ptr<SampleTable> table)
{
    m_sampleTable = std::move(table);
}

void Track::setMediaHeader(std::unique_ptr<MediaHeader> header)
{
    m_mediaHeader = std::move(header);
}

void Track::setEditList(std::unique_ptr<EditList> list)
{
    m_editList = std::move(list);
}

void Track::setMovieValues(int movieTimescale, qint64 movieDuration)
{
    m_movieTimescale = movieTimescale;
    m_movieDuration = movieDuration;
}

QByteArray Track::fourcc() const
{
    return m_sampleTable ? m_sampleTable->fourcc() : QByteArray();
}

Maybe<quint8> Track::mpeg4ObjectProfileIndication() const
{
    return m_esDescriptor ? Maybe<quint8>(m_esDescriptor->objectProfileIndication()) : Maybe<quint8>();
}

int Track::rawSampleCount() const
{
    return m_sampleTable ? m_sampleTable->sampleCount() : 0;
}

bool Track::haveTimingRecords() const
{
    if (!m_sampleTable) {
        qCWarning(lcLibrary) << "Mov::Track: no sample table";
        return false;
    }
    if (!m_sampleTable->haveTimeToSampleTable()) {
        qCWarning(lcLibrary) << "Mov::Track: no time-to-sample table";
        return false;
    }
    if (timescale() <= 0) {
        qCWarning(lcLibrary) << "Mov::Track: bad media time scale" << timescale();
        return false;
    }
    // The movie time scale matters only for converting an edit's length, so it is not asked of a
    // track without an edit list, nor of one with varying durations, whose list init() drops.
    if (m_editList && !isVFR() && m_movieTimescale <= 0) {
        qCWarning(lcLibrary) << "Mov::Track: bad movie time scale" << m_movieTimescale;
        return false;
    }
    return true;
}

bool Track::init()
{
    if (!haveTimingRecords()) {
        qCWarning(lcLibrary) << "Mov::Track::init: failed to get timings";
        return false;
    }
    if (m_editList && isVFR()) {
        // From here editList() is null, and the track is presented whole from time 0, its edited
        // indexes being its raw ones.
        m_editList.reset();
        initWithoutEditList();
    } else if (m_editList) {
        initWithEditList();
    } else {
        initWithoutEditList();
    }
    // Negative values fail too: they come only from fields out of their range.
    if (!(m_frameDuration > 0 && m_editDuration > 0)) {
        qCWarning(lcLibrary) << "Mov::Track::init: failed to get timings";
        return false;
    }
    // An edit that starts past the samples leaves nothing to present.
    if (rawSampleCount() > 0 && editedSampleCount() == 0) {
        qCWarning(lcLibrary) << "Mov::Track: the edit starts at media time" << m_decodeStartTime << "past the"
                             << rawSampleCount() << "samples, which end at" << m_sampleTable->totalTime()
                             << "- track refused";
        return false;
    }
    return true;
}

void Track::initWithoutEditList()
{
    if (!isVFR() || acceptVariableSampleDuration()) {
        // Set before the call of editDuration() below, which multiplies by it.
        m_frameDuration = sampleDuration();
        m_decodeStartTime = 0;
        m_editDuration = editDuration();
        return;
    }
    qCWarning(lcLibrary) << "Mov::Track:"
                         << "non-constant frame duration and no edit list";
    // The zeros make the check for positive durations in init() refuse the track.
    m_frameDuration = 0;
    m_decodeStartTime = 0;
    m_editDuration = 0;
}

void Track::initWithEditList()
{
    // The order counts: editDuration() and decodeStartTimeWithEditList() both read the frame
    // duration set here.
    m_frameDuration = frameDurationWithEditList();
    // The header of a movie written in fragments cannot know how long its edit lasts: an edit
    // of no duration there lasts as long as the media.
    if (m_inFragmentedMovie && m_editList->getFirstNonEmptyEntry().trackDuration() == 0)
        m_editDuration = editDuration();
    else
        m_editDuration = double(editDurationFromEditList());
    m_decodeStartTime = decodeStartTimeWithEditList();
}

// Meant for after the last fragment's runs are added: init() then finds samples to take the frame
// duration from, and replaces whatever edit length addFragmentRun() had set.
bool Track::initAfterFragments()
{
    m_awaitsFragments = false;
    return init();
}

Maybe<qint64> Track::editLengthInMediaUnits(const EditListEntry &edit) const
{
    if (m_movieTimescale <= 0)
        return {};
    // Rounds to the nearest unit: an edit of 140 at a movie time scale of 600 is 5.6 units at a
    // media time scale of 24, and gives 6.
    const double length = std::floor(double(edit.trackDuration()) / m_movieTimescale * timescale() + 0.5);
    if (!(length > -Int64Limit && length < Int64Limit)) {
        qCWarning(lcLibrary) << "Mov::Track: edit length out of range" << edit.trackDuration() << m_movieTimescale
                             << timescale();
        return {};
    }
    return qint64(length);
}

qint64 Track::editDurationFromEditList() const
{
    if (!m_editList)
        return 0;
    // A length that cannot be converted becomes 0, which init() refuses as an edit duration.
    return editLengthInMediaUnits(m_editList->getFirstNonEmptyEntry()).valueOr(0);
}

// Subtracting the earliest composition time turns the edit's media time into a decode time: with
// both at 2002 the edit starts at decode time 0. A negative difference gives 0 as well, so the
// result is never below 0.
qint64 Track::decodeStartTimeWithEditList() const
{
    if (!m_editList || !m_sampleTable)
        return 0;
    const EditListEntry edit = m_editList->getFirstNonEmptyEntry();
    qint64 start = 0;
    const bool overflow = __builtin_sub_overflow(edit.mediaTime(), m_sampleTable->earliestCompositionTime(), &start);
    // The difference can pass the top only from a media time of 0 or more, and the bottom only
    // from a negative one; -1 sends the latter on to the cases for a negative start.
    if (overflow)
        start = edit.mediaTime() >= 0 ? std::numeric_limits<qint64>::max() : -1;
    if (start >= 0)
        return start;
    // An edit from 0 that lasts exactly as long as all the samples (100100 for 100 of 1001)
    // plainly means the whole media, so the start is 0 without a warning.
    if (edit.mediaTime() == 0 && double(editDurationFromEditList()) == rawSampleCount() * m_frameDuration)
        return 0;
    qCWarning(lcLibrary) << "Mov::Track: can't be sure if edit list "
                         << "uses composition time or decode time.";
    return 0;
}

int Track::frameDurationWithEditList() const
{
    if (!m_sampleTable)
        return 0;
    if (!isVFR())
        return m_sampleTable->sampleDurationByIndex(0);
    return frameDurationFromNonConstant();
}

// Takes the duration of the sample after the one the edit starts in, and 0, which means failure,
// when it cannot be confirmed.
int Track::frameDurationFromNonConstant() const
{
    if (!m_sampleTable || !m_editList)
        return 0;
    const EditListEntry edit = m_editList->getFirstNonEmptyEntry();
    const qint64 start = edit.mediaTime();
    const Maybe<int> index = m_sampleTable->sampleIndexForTimeQuietly(start);
    if (!index) {
        qCWarning(lcLibrary) << "Mov::Track: edit start out of range";
        return 0;
    }
    const int next = index.value() + 1;
    // The edit starts in the last sample, so no next one can be measured: the edit's own length is
    // the frame duration, or 0 if it does not fit an int.
    if (next >= rawSampleCount()) {
        const qint64 length = editLengthInMediaUnits(edit).valueOr(0);
        return length >= std::numeric_limits<int>::min() && length <= std::numeric_limits<int>::max() ? int(length) : 0;
    }
    const int duration = m_sampleTable->sampleDurationByIndex(next);
    // The next sample has to start one duration after the edit does. From 0, samples of 1001 and
    // 1001 pass; 500 and 1001 do not, since the second starts at 500. Tracks that accept varying
    // durations skip the test.
    if (acceptVariableSampleDuration() || m_sampleTable->sampleStartTimeByIndex(next) - start == duration)
        return duration;
    qCWarning(lcLibrary) << "Mov::Track: frame duration check failed "
                         << "- unhandled edit list or genuinely non-constant framerate";
    return 0;
}

qint64 Track::firstRawIndex() const
{
    if (isVFR())
        return 0;
    const Maybe<int> first = m_sampleTable ? m_sampleTable->sampleIndexForTimeQuietly(m_decodeStartTime) : Maybe<int>();
    // Giving the raw count for a start past the table leaves editedSampleCount() nothing
    // available, by which init() recognises such an edit.
    return first ? first.value() : rawSampleCount();
}

qint64 Track::firstRawStartTime() const
{
    const qint64 first = firstRawIndex();
    if (isVFR() || first >= rawSampleCount())
        return m_decodeStartTime;
    return m_sampleTable->sampleStartTimeByIndex(int(first));
}

int Track::editedSampleCount() const
{
    if (!(m_frameDuration > 0))
        return 0;
    // An edit that starts inside a frame presents that frame's rest, and the frames the rest of
    // its length reaches into.
    const double into = framesAreSamples() ? double(m_decodeStartTime - firstRawStartTime()) : 0;
    // Adding the duration less 1 rounds up, so a partly covered frame counts. With frames of 1024
    // that are samples, an edit of 2048 from 1500 starts 476 into sample 1: (2048 + 476 + 1023) /
    // 1024 truncates to 3, samples 1 to 3.
    const double editFrames = std::trunc((m_editDuration + into + m_frameDuration - 1) / m_frameDuration);
    const double available = double(rawSampleCount() - firstRawIndex());
    // The edit may ask for more than the table holds: of 10 samples with the first edited one at
    // 1, at most 9 can be delivered.
    const double count = qMin(available, editFrames);
    return count > 0 ? int(count) : 0;
}

bool Track::checkIndexInRange(int index) const
{
    const int count = editedSampleCount();
    if (index >= 0 && index < count)
        return true;
    qCWarning(lcLibrary) << "Mov::Track::findEditedSample: out of range" << index << count;
    return false;
}

bool Track::framesFollowGaps() const
{
    return !isVFR() && m_sampleTable && m_sampleTable->hasGaps();
}

// Needs a sample table, and an index the caller has checked.
qint64 Track::timeForEditedIndex(int index) const
{
    if (isVFR())
        return saturatingAdd(m_decodeStartTime, m_sampleTable->sampleStartTimeByIndex(index));
    if (framesFollowGaps() && index > 0)
        return qMax(m_decodeStartTime, m_sampleTable->sampleStartTimeByIndex(int(firstRawIndex() + index)));
    // The frame duration is truncated first; at most 2^31 by 2^31, so the product fits. Frames
    // that are samples follow the samples from the one the edit starts in, the first from the
    // edit's start.
    const qint64 offset = qint64(index) * qint64(m_frameDuration);
    // Frames laid from the edit's start keep its offset: from 1500 with frames of 1024, frame 1 is
    // at 2524. Frames that are samples return to the sample grid, so there frame 1 is at 2048, the
    // start of sample 2.
    if (!framesAreSamples() || index == 0)
        return saturatingAdd(m_decodeStartTime, offset);
    return qMax(m_decodeStartTime, saturatingAdd(firstRawStartTime(), offset));
}

// A track of varying durations has no edit list and starts at 0: its frames are its samples.
// They are taken by index, not through their decode times, so that a sample of no duration
// (ffmpeg ends caption tracks with one) is neither lost nor shadowed by the next.
Maybe<int> Track::rawIndexForEditedIndex(int index) const
{
    if (!checkIndexInRange(index))
        return {};
    if (isVFR())
        return index;
    if (framesFollowGaps())
        return int(firstRawIndex() + index);
    // The time may fall anywhere inside a sample: with frames of 1001 and an edit from 500, frame
    // 1 is at 1501, which lies in sample 1 (1001 to 2002).
    return m_sampleTable->sampleIndexForTime(timeForEditedIndex(index));
}

// A null section stands for an index out of range; TimecodeTrack::readTimecode() turns it into 0.
Binary::Section Track::findEditedSample(int index) const
{
    if (!checkIndexInRange(index))
        return Binary::Section();
    if (isVFR())
        return m_sampleTable->findSampleByIndex(index);
    if (framesFollowGaps())
        return m_sampleTable->findSampleByIndex(int(firstRawIndex() + index));
    return m_sampleTable->findSampleForTime(timeForEditedIndex(index));
}

// When the request is refused, count keeps the value the caller gave it.
Binary::Section Track::findEditedSamples(int index, int wanted, int &count) const
{
    if (wanted <= 0 || !checkIndexInRange(index))
        return Binary::Section();
    if (isVFR())
        return m_sampleTable->findSamplesFromIndex(index, wanted, count);
    if (framesFollowGaps())
        return m_sampleTable->findSamplesFromIndex(int(firstRawIndex() + index), wanted, count);
    return m_sampleTable->findSamplesFromTime(timeForEditedIndex(index), wanted, count);
}

void Track::readEsDescriptor(Binary::Reader reader)
{
    m_esDescriptor = EsDescriptor::readFromEsds(reader);
}

void Track::addFragmentRun(qint64 position, const FragmentRun &run, const Maybe<quint64> &decodeTime)
{
    if (!m_sampleTable || !m_sampleTable->addFragmentRun(position, run, decodeTime))
        return;
    // The presented length becomes that of the whole media again, so editedSampleCount() can grow
    // with the table. A refused run leaves it as it was.
    m_editDuration = editDuration();
}

} // namespace Mov
