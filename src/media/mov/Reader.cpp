/*
 * Reads a movie file from the constructor in one walk over its top-level atoms: the movie header
 * yields the tracks and their defaults, and fragments add sample runs to the track their ID names.
 * Tracks that wait for fragments are finished after that walk, and dropped if they cannot be. The
 * vectors own the tracks, while the maps by index and by ID and the waiting list hold plain
 * pointers, so a destroyed track must leave the maps too. Damage is logged, and reading goes on
 * with the next atom where it can.
 */
#include "media/mov/Reader.h"

#include "media/mov/Parser.h"
#include "util/binary/Inflate.h"

#include "LibraryLogging.h"

#include <QBuffer>
#include <QDebug>

#include <algorithm>
#include <limits>

namespace Mov {

namespace {

const AtomType Moov("moov");
const AtomType Moof("moof");
const AtomType Meta("meta");
const AtomType Mvhd("mvhd");
const AtomType Trak("trak");
const AtomType Udta("udta");
const AtomType Cmov("cmov");
const AtomType Mvex("mvex");
const AtomType Trex("trex");
const AtomType Traf("traf");
const AtomType Tfhd("tfhd");
const AtomType Trun("trun");
const AtomType Tfdt("tfdt");
const AtomType Dcom("dcom");
const AtomType Cmvd("cmvd");
// Codes have four characters, so the trailing space belongs to this one.
const AtomType Xml("xml ");

// Atoms up to this size are read into memory at once and parsed there, so that their many
// small fields cost no device calls; larger ones are parsed from the device.
const qint64 InMemoryLimit = 128 * 1024 * 1024;

// An atom's contents in memory when small enough: the reader of the bytes, kept with them.
struct Contents
{
    // Falls back to the device's reader when the atom is too large or its bytes come back short,
    // so users need not know which source they read from.
    explicit Contents(const Binary::Reader &reader)
        : reader(reader)
    {
        if (reader.size() > InMemoryLimit)
            return;
        // The member is read from here, while the parameter of the same name still gives the
        // atom's size.
        bytes = this->reader.readBytes(reader.size());
        if (bytes.size() != reader.size())
            return;
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        this->reader = Binary::Reader::bigEndian(&buffer);
    }
    // The buffer points at this object's own bytes, so a copy would refer to the bytes of another
    // object.
    Contents(const Contents &) = delete;
    Contents &operator=(const Contents &) = delete;

    Binary::Reader reader;
    QByteArray bytes;
    QBuffer buffer;
};

// Looks through one level only and reads just the headers. The parser works on its own copy of the
// reader, and the caller can start its own walk afterwards.
bool contains(const Binary::Reader &level, const AtomType &type)
{
    Parser parser(level);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == type)
            return true;
    }
    return false;
}

// The pointers stay owned by the vector and must not be deleted by the caller.
template<typename Kind>
QList<Kind *> pointers(const std::vector<std::unique_ptr<Kind>> &tracks)
{
    QList<Kind *> list;
    list.reserve(int(tracks.size()));
    for (const std::unique_ptr<Kind> &track : tracks)
        list.append(track.get());
    return list;
}

// Takes the track into the list of its kind when it is of that kind.
template<typename Kind>
bool adopt(std::unique_ptr<Track> &track, bool isKind, std::vector<std::unique_ptr<Kind>> &into)
{
    // On a mismatch the track stays with the caller, so that it can be offered to the next list.
    if (!isKind)
        return false;
    // The cast is unchecked: isKind must come from the track's own answer about its kind.
    into.emplace_back(static_cast<Kind *>(track.release()));
    return true;
}

// Destroys the track when it is found, so the caller must first remove other pointers to it that
// may be used again.
template<typename Kind>
bool erase(std::vector<std::unique_ptr<Kind>> &tracks, const Track *track)
{
    const auto found
        = std::find_if(tracks.begin(), tracks.end(), [&](const std::unique_ptr<Kind> &t) { return t.get() == track; });
    if (found == tracks.end())
        return false;
    tracks.erase(found);
    return true;
}

} // namespace

Reader::Reader(QIODevice *device)
{
    m_fileSize = device ? qMax<qint64>(device->size(), 0) : 0;
    // One budget for the whole file, lowered by each run that is kept. It bounds the samples that
    // fragments can add, however many runs claim them.
    m_fragmentSampleBudget = m_fileSize / BytesPerFragmentSample;
    if (device)
        readTopLevel(device, false);
    // Must follow the walk, which gives the waiting tracks their runs, and precede haveTracks(),
    // since it may drop some of them.
    finishWaitingTracks();
    if (haveTracks())
        return;
    // Tested from the outermost cause inwards, so the text names the first thing that was lacking.
    if (!m_sawMoov)
        refuse(QStringLiteral("no movie header (\"moov\") in the file, so no track"));
    else if (m_traksSeen == 0)
        refuse(QStringLiteral("the movie header (\"moov\") holds no track"));
    else if (!m_movieHeader)
        refuse(QStringLiteral("the movie header (\"moov\") has no usable \"mvhd\" before its tracks"));
    else
        refuse(QStringLiteral("no track of the movie header (\"moov\") could be read"));
}

// For problems not yet logged elsewhere. Where a message has already been written, the text is
// appended to the refusals directly.
void Reader::refuse(const QString &what)
{
    qCWarning(lcLibrary).noquote() << "Mov::Reader:" << what;
    m_refusals << what;
}

bool Reader::haveTracks() const
{
    return !m_videoTracks.empty() || !m_audioTracks.empty() || !m_timecodeTracks.empty() || !m_captionTracks.empty();
}

Reader::~Reader() = default;

QList<VideoTrack *> Reader::videoTracks() const
{
    return pointers(m_videoTracks);
}

QList<AudioTrack *> Reader::audioTracks() const
{
    return pointers(m_audioTracks);
}

QList<TimecodeTrack *> Reader::timecodeTracks() const
{
    return pointers(m_timecodeTracks);
}

QList<CaptionTrack *> Reader::captionTracks() const
{
    return pointers(m_captionTracks);
}

int Reader::movieTimescale() const
{
    return m_movieHeader ? m_movieHeader->timescale() : 0;
}

qint64 Reader::movieDuration() const
{
    return m_movieHeader ? m_movieHeader->duration() : 0;
}

QDateTime Reader::creationTime() const
{
    return m_movieHeader ? m_movieHeader->creationTime() : QDateTime();
}

QDateTime Reader::modificationTime() const
{
    return m_movieHeader ? m_movieHeader->modificationTime() : QDateTime();
}

// The array reference takes exactly four characters and the closing zero, so a literal of another
// length does not compile.
QString Reader::userDataString(const char (&type)[5]) const
{
    return m_userData ? m_userData->value(AtomType(type)) : QString();
}

QString Reader::userDataName() const
{
    return userDataString("\xa9nam");
}

QString Reader::userDataTrk() const
{
    return userDataString("\xa9trk");
}

QString Reader::userDataCmt() const
{
    // Split in two because "c" is a hexadecimal digit: written as one literal, the escape would
    // swallow it.
    return userDataString("\xa9"
                          "cmt");
}

// Serves both the file and an inflated header. In the latter, fragments are passed over, because
// their positions would count from the start of the inflated buffer and not of the file.
void Reader::readTopLevel(QIODevice *device, bool compressed)
{
    Parser parser(device);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Moov)
            readMoov(parser.contentsReader(atom));
        else if (atom.type() == Moof && !compressed)
            readMoof(atom, parser.contentsReader(atom));
        else if (atom.type() == Meta)
            readMeta(parser.contentsReader(atom));
    }
}

void Reader::readMoov(Binary::Reader reader)
{
    m_sawMoov = true;
    const Contents contents(reader);
    readMoovContents(contents.reader);
}

void Reader::readMoovContents(Binary::Reader reader)
{
    // Whether fragments follow decides how a track without samples is taken, and the "mvex"
    // that says so comes after the tracks.
    const bool fragmented = contains(reader, Mvex);
    // Counts refused tracks too, so an index tells the track's place in the header and not its
    // place among those read.
    int position = 0;
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        const AtomType type = atom.type();
        const Binary::Reader contents = parser.contentsReader(atom);
        if (type == Mvhd) {
            // Must come before the tracks, which take the movie's time scale and duration from it
            // as they are read.
            m_movieHeader = MovieHeader::readFromMvhd(contents);
        } else if (type == Trak) {
            ++m_traksSeen;
            readTrak(contents, position++, fragmented);
        } else if (type == Udta) {
            m_userData.reset(new UserData(contents));
        } else if (type == Meta) {
            readMeta(contents);
        } else if (type == Cmov) {
            readCmov(contents);
        } else if (type == Mvex) {
            readMvex(contents);
        }
    }
}

void Reader::readTrak(Binary::Reader reader, int position, bool inFragmentedMovie)
{
    if (!m_movieHeader) {
        qCWarning(lcLibrary) << "Mov::Reader: can't read track before have header";
        m_refusals << QString("track %1 not read").arg(position + 1);
        return;
    }
    std::unique_ptr<Track> track = Track::readFromTrak(
        reader, m_movieHeader->timescale(), m_movieHeader->duration(), position, inFragmentedMovie);
    // The track said why (a track of a kind not read, at debug level only: it is no damage).
    if (!track) {
        m_refusals << QString("track %1 not read").arg(position + 1);
        return;
    }
    // Adopting the track empties the unique_ptr, so the plain pointer is kept for the questions
    // about its kind and for the maps below.
    Track *read = track.get();
    const bool adopted = adopt(track, read->isVideo(), m_videoTracks) || adopt(track, read->isAudio(), m_audioTracks)
        || adopt(track, read->isTimecode(), m_timecodeTracks) || adopt(track, read->isCaption(), m_captionTracks);
    // A track of none of the four kinds is still owned here and is destroyed on return.
    if (!adopted)
        return;
    m_tracksByIndex.insert(position, read);
    // An ID of 0 is not entered, so fragments cannot reach such a track.
    if (read->trackId() != 0)
        m_tracksById.insert(read->trackId(), read);
    if (read->awaitsFragments())
        m_waitingTracks.push_back(read);
}

void Reader::readMvex(Binary::Reader reader)
{
    // The defaults of an earlier "mvex" are not mixed with those of this one.
    m_trackDefaults.clear();
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() != Trex)
            continue;
        const Maybe<Fragments::TrackExtends> defaults = Fragments::TrackExtends::read(parser.contentsReader(atom));
        if (defaults)
            m_trackDefaults.insert(defaults.value().trackId, defaults.value());
    }
}

void Reader::readMoof(const Atom &moof, Binary::Reader reader)
{
    const Contents contents(reader);
    // Taken from the atom in the file, as positions inside the in-memory copy would count from the
    // copy's start. It is the base of a first track fragment that names none.
    qint64 previousEnd = moof.start();
    Parser parser(contents.reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Traf)
            readTraf(parser.contentsReader(atom), moof.start(), previousEnd);
    }
}

// Atoms are taken in stored order: a "tfhd" sets the track and the base for the runs after it, and
// runs before it are skipped. On return previousEnd tells the next track fragment where this one's
// data ended.
void Reader::readTraf(Binary::Reader reader, qint64 moofStart, qint64 &previousEnd)
{
    if (!m_movieHeader) {
        qCWarning(lcLibrary) << "Mov::Reader: can't read track before have header";
        return;
    }
    Maybe<Fragments::TrackFragmentHeader> header;
    Track *track = nullptr;
    qint64 base = 0;
    qint64 runEnd = 0;
    // The fragment's decode time, until its first run takes it.
    Maybe<quint64> decodeTime;
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Tfhd) {
            // When unreadable it stays absent, and the runs after it are skipped, as neither their
            // track nor their base is known.
            header = Fragments::TrackFragmentHeader::read(parser.contentsReader(atom));
            track = nullptr;
            if (!header)
                continue;
            track = m_tracksById.value(header.value().trackId);
            // The set keeps the refusal to one per ID, however many fragments carry it.
            if (!track && !m_unknownFragmentTracks.contains(header.value().trackId)) {
                m_unknownFragmentTracks.insert(header.value().trackId);
                refuse(QString("fragments of track ID %1, which the movie header does not name, left out")
                           .arg(header.value().trackId));
            }
            // A base past the file places no run in it (and cannot overflow the offsets).
            const Maybe<quint64> offset = header.value().baseDataOffset;
            // An explicit base wins over the "moof" flag; with neither, the data follows that of
            // the previous track fragment. If a "moof" starts at 1000 and its first fragment has
            // one run of 500 bytes at offset 200, that run ends at 1700, which is the next
            // fragment's base.
            if (offset)
                base = offset.value() <= quint64(m_fileSize) ? qint64(offset.value()) : -1;
            else
                base = header.value().baseIsMoof ? moofStart : previousEnd;
            // A first run without an offset of its own starts at the base.
            runEnd = base;
        } else if (atom.type() == Tfdt) {
            decodeTime = Fragments::readDecodeTime(parser.contentsReader(atom));
            if (!decodeTime)
                qCWarning(lcLibrary) << "Mov::Reader: track fragment decode time unreadable, ignored";
        } else if (atom.type() == Trun && header) {
            // Without a track the runs are still read: where their data ends places the next.
            readTrun(parser.contentsReader(atom), track, header.value(), base, runEnd, decodeTime);
        }
    }
    // May be -1 when the last run could not be placed. A following fragment that relies on it is
    // then refused as well, instead of being read from a guessed position.
    if (header)
        previousEnd = runEnd;
}

// Places one run in the file and hands it to its track. It always works out runEnd when it can,
// even for a run it does not keep, because a later run without an offset starts there.
void Reader::readTrun(Binary::Reader reader, Track *track, const Fragments::TrackFragmentHeader &header, qint64 base,
    qint64 &runEnd, Maybe<quint64> &decodeTime)
{
    const QByteArray contents = reader.readBytes(reader.size());
    Fragments::TrackRun run;
    QString why;
    const Maybe<Fragments::TrackExtends> defaults = m_trackDefaults.contains(header.trackId)
        ? Maybe<Fragments::TrackExtends>(m_trackDefaults.value(header.trackId))
        : Maybe<Fragments::TrackExtends>();
    if (!Fragments::TrackRun::read(contents, header, defaults, m_fragmentSampleBudget, run, why)) {
        qCWarning(lcLibrary).noquote() << "Mov::Reader: track run" << why << "refused";
        // Where its data ends is not known, so neither is where a run without an offset starts.
        runEnd = -1;
        return;
    }
    // An empty run has no data, so it leaves runEnd and the decode time as they were.
    if (run.run.samples.empty())
        return;
    const qint64 samples = run.run.sampleCount();
    // The run's bytes are subtracted from the file size instead of being added to the position,
    // which keeps a large position from overflowing the sum.
    const auto inFile = [&](qint64 position) { return position >= 0 && position <= m_fileSize - run.bytes; };
    qint64 position = runEnd;
    // Without a known base even a stored offset places nothing.
    if (base < 0) {
        position = -1;
    } else if (run.dataOffset) {
        // The offset is signed; a file that counts it unsigned (past 2 GB from its base) is read
        // so when only that lies in the file.
        const qint64 asSigned = base + qint32(run.dataOffset.value());
        const qint64 asUnsigned = base + qint64(run.dataOffset.value());
        // With base 0 and a stored offset of 3000000000, the signed reading is -1294967296. In a
        // file of 5000000000 bytes the unsigned one fits and is taken. When both fit or neither
        // does, the signed reading stands.
        position = inFile(asSigned) || !inFile(asUnsigned) ? asSigned : asUnsigned;
    }
    if (position < 0) {
        qCWarning(lcLibrary) << "Mov::Reader: track run of" << samples << "samples at no known position, refused";
        runEnd = -1;
        return;
    }
    // The next run may start where this one's data ends, even when that lies past the file.
    runEnd = position + run.bytes;
    if (!inFile(position)) {
        qCWarning(lcLibrary) << "Mov::Reader: track run of" << samples << "samples," << run.bytes << "bytes at"
                             << position << "does not lie in the file of" << m_fileSize << "bytes, refused";
        return;
    }
    if (!track)
        return;
    // Charged only for runs that a track receives.
    m_fragmentSampleBudget -= samples;
    track->addFragmentRun(position, run.run, decodeTime);
    // The time belongs to the start of the fragment, so later runs are passed none and follow on
    // from this one.
    decodeTime.clear();
}

// The compression type must be stored before the data, as readCmvd() tests it at once.
void Reader::readCmov(Binary::Reader reader)
{
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Dcom)
            m_compressionType = parser.contentsReader(atom).readBytes(4);
        else if (atom.type() == Cmvd)
            readCmvd(parser.contentsReader(atom));
    }
}

void Reader::readCmvd(Binary::Reader reader)
{
    if (m_compressionType != "zlib") {
        qCWarning(lcLibrary) << "Mov::Reader: unknown compression type" << m_compressionType;
        return;
    }
    // A compressed header's own compressed header could nest without end.
    if (m_inCompressedHeader) {
        qCWarning(lcLibrary) << "Mov::Reader: compressed movie header inside a compressed one ignored";
        return;
    }
    Binary::InflateResult result = Binary::InflateResult::NotZlib;
    QByteArray inflated = Binary::inflateCompressed(reader, MaxInflatedSize, result);
    if (result == Binary::InflateResult::TooLarge) {
        qCWarning(lcLibrary) << "Mov::Reader: cmvd data inflates to more than" << MaxInflatedSize << "bytes, ignored";
        return;
    }
    // An empty result is treated as a failure whatever the inflater reported.
    if (inflated.isEmpty()) {
        qCWarning(lcLibrary) << "Mov::Reader: couldn't uncompress cmvd data";
        return;
    }
    // The inflated header's chunk offsets are positions in the file, as in an uncompressed one.
    QBuffer buffer(&inflated);
    buffer.open(QIODevice::ReadOnly);
    // Set only around the nested walk, where readCmvd() can be reached again through readMoov()
    // and readCmov().
    m_inCompressedHeader = true;
    readTopLevel(&buffer, true);
    m_inCompressedHeader = false;
}

// The parser takes zero words as filler, so an atom that opens with a zero version-and-flags word
// reads the same as one without it.
void Reader::readMeta(Binary::Reader reader)
{
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Xml)
            readXml(parser.contentsReader(atom));
    }
}

void Reader::readXml(Binary::Reader reader)
{
    // Passes over the version and flags; the text fills the rest of the atom.
    if (!reader.skipBytes(4))
        return;
    const qint64 size = reader.size() - 4;
    // Tested before the read, so that a huge claimed size is never allocated.
    if (size > MaxXmlSize) {
        qCWarning(lcLibrary) << "Mov::Reader: xml text of" << size << "bytes is more than" << MaxXmlSize
                             << "bytes, ignored";
        return;
    }
    QByteArray text = reader.readBytes(size);
    // The text ends at its first zero byte, if it has one. A later "xml " atom replaces the text
    // of an earlier one.
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    m_metaXml = text;
}

void Reader::finishWaitingTracks()
{
    // The index is read before dropTrack() destroys the track. The list itself is left alone until
    // the loop is over, as removing entries here would upset the iteration.
    for (Track *track : m_waitingTracks) {
        if (!track->initAfterFragments()) {
            // The track said why.
            m_refusals << QString("track %1 not read").arg(track->index() + 1);
            dropTrack(track);
        }
    }
    m_waitingTracks.clear();
}

// The maps are searched by pointer and not by key, as another track with the same ID may hold that
// key. They are cleaned before the owning vector destroys the track.
void Reader::dropTrack(Track *track)
{
    for (auto at = m_tracksByIndex.begin(); at != m_tracksByIndex.end();) {
        if (at.value() == track)
            at = m_tracksByIndex.erase(at);
        else
            ++at;
    }
    for (auto at = m_tracksById.begin(); at != m_tracksById.end();) {
        if (at.value() == track)
            at = m_tracksById.erase(at);
        else
            ++at;
    }
    // Stops at the first vector that held the track. The other calls only compare the pointer.
    if (!erase(m_videoTracks, track) && !erase(m_audioTracks, track) && !erase(m_timecodeTracks, track))
        erase(m_captionTracks, track);
}

} // namespace Mov
