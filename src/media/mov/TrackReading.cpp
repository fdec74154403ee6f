// Reading one "trak" atom into a track of its kind (Track's reading functions).
#include "media/mov/AudioTrack.h"
#include "media/mov/CaptionTrack.h"
#include "media/mov/MediaHandler.h"
#include "media/mov/Parser.h"
#include "media/mov/TimecodeTrack.h"
#include "media/mov/VideoTrack.h"

#include "LibraryLogging.h"

#include <QBuffer>
#include <QDebug>

#include <algorithm>

namespace Mov {

namespace {

const AtomType Tkhd("tkhd");
const AtomType Mdia("mdia");
const AtomType Edts("edts");
const AtomType Hdlr("hdlr");
const AtomType Minf("minf");
const AtomType Mdhd("mdhd");
const AtomType Vmhd("vmhd");
const AtomType Smhd("smhd");
const AtomType Gmhd("gmhd");
const AtomType Nmhd("nmhd");
const AtomType Stbl("stbl");
// Serves twice: as the type of an atom inside the media information header and as a handler's
// component subtype.
const AtomType Tmcd("tmcd");

const int MatrixSize = 36;
// Between the duration and the matrix: reserved, layer, alternate group, volume, reserved.
const int BeforeMatrix = 16;

// The track ID and the matrix (byte order reversed) of a "tkhd" of version 0 or 1 (64-bit
// times); false when the header ends before its duration.
bool readTkhd(Binary::Reader reader, quint32 &trackId, QByteArray &matrix)
{
    const Maybe<quint8> version = reader.readUint8();
    if (!version)
        return false;
    // Version 1 has two times of 8 bytes, 16 in all; any other version is read with two of 4.
    const bool wide = version.value() == 1;
    // Flags, then the creation and modification times.
    reader.skipBytes(3 + (wide ? 16 : 8));
    const Maybe<quint32> id = reader.readUint32();
    if (id)
        reader.skipBytes(4);
    // The duration is read only to prove that the header reaches that far; its value is dropped.
    // Nothing is written to trackId or matrix before this check passes.
    const bool haveDuration = id && (wide ? bool(reader.readUint64()) : bool(reader.readUint32()));
    if (!haveDuration)
        return false;
    trackId = id.value();
    reader.skipBytes(BeforeMatrix);
    matrix = reader.readBytes(MatrixSize);
    // A cut-off matrix does not fail the header: the track is kept with an empty one.
    if (matrix.size() != MatrixSize)
        matrix.clear();
    // Reverses all 36 bytes as one block, so the order of the values turns round along with the
    // bytes in each: bytes 0 to 3 end up at 35 to 32.
    std::reverse(matrix.begin(), matrix.end());
    return true;
}

} // namespace

// The atoms may come in any order, so what they give is gathered first and handed to the track
// after the loop. An atom of a known type that cannot be read drops the whole track.
std::unique_ptr<Track> Track::readFromTrak(
    Binary::Reader reader, int movieTimescale, qint64 movieDuration, int index, bool inFragmentedMovie)
{
    std::unique_ptr<Track> track;
    std::unique_ptr<EditList> edits;
    quint32 trackId = 0;
    QByteArray matrix;
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        const Binary::Reader contents = parser.contentsReader(atom);
        if (atom.type() == Tkhd) {
            if (!readTkhd(contents, trackId, matrix))
                return nullptr;
        } else if (atom.type() == Mdia) {
            track = readFromMdia(contents);
            if (!track)
                return nullptr;
        } else if (atom.type() == Edts) {
            edits = EditList::readFromEdts(contents);
            if (!edits)
                return nullptr;
        }
    }
    // Only the media atom is required. Without the others the track has ID 0, an empty matrix and
    // no edit list.
    if (!track) {
        qCWarning(lcLibrary) << "Mov::Track: no mdia atom found";
        return nullptr;
    }
    // All of this has to be set before init(), which reads the edit list, the movie time scale and
    // the fragmented flag.
    track->setEditList(std::move(edits));
    track->setIndex(index);
    track->setMovieValues(movieTimescale, movieDuration);
    track->setMatrix(matrix);
    track->setTrackId(trackId);
    track->setInFragmentedMovie(inFragmentedMovie);
    // The header of a movie written in fragments may hold no samples: they come with the
    // fragments, and the timing with them.
    if (inFragmentedMovie && track->rawSampleCount() == 0) {
        track->m_awaitsFragments = true;
        return track;
    }
    if (!track->init())
        return nullptr;
    return track;
}

std::unique_ptr<Track> Track::readFromMdia(Binary::Reader reader)
{
    AtomType handlerSubtype;
    std::unique_ptr<Track> track;
    std::unique_ptr<MediaHeader> header;
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        const Binary::Reader contents = parser.contentsReader(atom);
        if (atom.type() == Hdlr) {
            // The subtype reaches readFromMinf() only if the handler comes before the media
            // information; otherwise a null type is passed on.
            handlerSubtype = readFromHdlr(contents);
        } else if (atom.type() == Minf) {
            track = readFromMinf(contents, handlerSubtype);
            if (!track)
                return nullptr;
        } else if (atom.type() == Mdhd) {
            header = MediaHeader::readFromMdhd(contents);
            if (!header)
                return nullptr;
        }
    }
    // Both are needed: the header gives the time scale, without which init() would refuse the
    // track.
    if (!track || !header) {
        qCWarning(lcLibrary) << "Mov::Track: missing minf or mdhd";
        return nullptr;
    }
    track->setMediaHeader(std::move(header));
    return track;
}

std::unique_ptr<Track> Track::readFromMinf(Binary::Reader reader, const AtomType &handlerSubtype)
{
    AtomType firstType;
    std::unique_ptr<Track> track;
    std::unique_ptr<SampleTable> table;
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        // Kept only to name the atom in the message about an unknown kind.
        if (firstType.isNull())
            firstType = atom.type();
        const Binary::Reader contents = parser.contentsReader(atom);
        if (atom.type() == Vmhd) {
            track.reset(new VideoTrack(contents));
        } else if (atom.type() == Smhd) {
            track.reset(new AudioTrack(contents));
        } else if (atom.type() == Gmhd || atom.type() == Nmhd) {
            track = readFromGmhd(contents, handlerSubtype);
        } else if (atom.type() == Stbl) {
            // The table may come before or after the atom that decides the kind, so it is held
            // here until both are known.
            table = SampleTable::readFromStbl(contents);
            if (!table)
                return nullptr;
        }
    }
    if (!track) {
        qCDebug(lcLibrary) << "Mov::Track: ignored track - unknown type" << firstType.toString();
        return nullptr;
    }
    if (!table) {
        qCWarning(lcLibrary) << "Mov::Track: no stbl found";
        return nullptr;
    }
    // The track has to own the table first, since the description's part is fetched through it
    // below.
    track->setSampleTable(std::move(table));
    // A table without a description gives an empty part, which no kind accepts.
    QByteArray specific = track->sampleTable()->stsdTypeSpecificPart();
    // The buffer works on the array itself, not on a copy, so the array is declared first and
    // outlives it.
    QBuffer buffer(&specific);
    buffer.open(QIODevice::ReadOnly);
    // Each kind judges its own part: a timecode track needs 17 bytes (4 skipped, three fields of
    // 4, and 1), while the base class accepts any.
    if (!track->readStsdTypeSpecificPart(Binary::Reader::bigEndian(&buffer)))
        return nullptr;
    return track;
}

// An atom inside the header decides first, then the handler's subtype; whatever neither marks as
// timecode becomes a caption track, so the result is never null.
std::unique_ptr<Track> Track::readFromGmhd(Binary::Reader reader, const AtomType &handlerSubtype)
{
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Tmcd)
            return std::unique_ptr<Track>(new TimecodeTrack);
    }
    if (handlerSubtype == Tmcd)
        return std::unique_ptr<Track>(new TimecodeTrack);
    return std::unique_ptr<Track>(new CaptionTrack);
}

AtomType Track::readFromHdlr(Binary::Reader reader)
{
    const std::unique_ptr<MediaHandler> handler = MediaHandler::readFromHdlr(reader);
    // A handler that cannot be read does not stop the reading: the null type matches no timecode,
    // and the kind then rests on the media information's atoms alone.
    return handler ? handler->componentSubtype() : AtomType();
}

} // namespace Mov
