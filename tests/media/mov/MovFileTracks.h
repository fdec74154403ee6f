#pragma once

// The tracks of a movie file, assembled the way the movie's track reading does, for tests that
// check timing and sample positions against whole files: a "trak" gives its edit list, its media
// header and its sample table, the media information's header atom chooses the kind, the kind
// judges the first sample description, and init() fixes the timing.

#include "media/mov/CaptionTrack.h"
#include "media/mov/Parser.h"
#include "media/mov/TimecodeTrack.h"

#include <QBuffer>
#include <QList>

#include <memory>
#include <vector>

namespace MovFileTracks {

// Video and sound tracks: like the video kind, they take varying sample durations.
class MediaTrack : public Mov::Track
{
public:
    bool acceptVariableSampleDuration() const override { return true; }
};

struct FileTrack
{
    QByteArray kind; // "vmhd", "smhd", "tmcd" or "caption"; empty when not recognised
    QByteArray handler;
    std::unique_ptr<Mov::Track> track; // null when refused
};

struct Movie
{
    int movieTimescale = 0;
    std::vector<FileTrack> tracks;
    // The "moof" atoms, in file order, for tests that add fragments.
    QList<Mov::Atom> fragments;
};

inline Binary::Reader child(const Binary::Reader &level, const char (&type)[5])
{
    Mov::Parser parser(level);
    for (Mov::Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Mov::AtomType(type))
            return parser.contentsReader(atom);
    }
    return Binary::Reader();
}

inline bool has(const Binary::Reader &level, const char (&type)[5])
{
    return child(level, type).device() != nullptr;
}

inline FileTrack readTrak(const Binary::Reader &trak, int movieTimescale, int index)
{
    FileTrack result;
    const Binary::Reader mdia = child(trak, "mdia");
    const Binary::Reader minf = child(mdia, "minf");
    const Binary::Reader hdlr = child(mdia, "hdlr");
    if (hdlr.device()) {
        Binary::Reader handler = hdlr;
        handler.skipBytes(8);
        result.handler = handler.readBytes(4);
    }
    std::unique_ptr<Mov::Track> track;
    const Binary::Reader gmhd = has(minf, "gmhd") ? child(minf, "gmhd") : child(minf, "nmhd");
    if (has(minf, "vmhd") || has(minf, "smhd")) {
        result.kind = has(minf, "vmhd") ? "vmhd" : "smhd";
        track.reset(new MediaTrack);
    } else if (gmhd.device() && (has(gmhd, "tmcd") || result.handler == "tmcd")) {
        result.kind = "tmcd";
        track.reset(new Mov::TimecodeTrack);
    } else if (gmhd.device()) {
        result.kind = "caption";
        track.reset(new Mov::CaptionTrack);
    } else {
        return result;
    }
    const Binary::Reader stbl = child(minf, "stbl");
    const Binary::Reader mdhd = child(mdia, "mdhd");
    if (!stbl.device() || !mdhd.device())
        return result;
    std::unique_ptr<Mov::SampleTable> table = Mov::SampleTable::readFromStbl(stbl);
    std::unique_ptr<Mov::MediaHeader> header = Mov::MediaHeader::readFromMdhd(mdhd);
    if (!table || !header)
        return result;
    track->setSampleTable(std::move(table));
    QByteArray specific = track->sampleTable()->stsdTypeSpecificPart();
    QBuffer buffer(&specific);
    buffer.open(QIODevice::ReadOnly);
    if (!track->readStsdTypeSpecificPart(Binary::Reader::bigEndian(&buffer)))
        return result;
    track->setMediaHeader(std::move(header));
    if (has(trak, "edts")) {
        std::unique_ptr<Mov::EditList> edits = Mov::EditList::readFromEdts(child(trak, "edts"));
        if (!edits)
            return result;
        track->setEditList(std::move(edits));
    }
    track->setIndex(index);
    track->setMovieValues(movieTimescale, 0);
    if (track->init())
        result.track = std::move(track);
    return result;
}

inline void readMoov(const Binary::Reader &moov, Movie &movie)
{
    Mov::Parser parser(moov);
    int index = 0;
    for (Mov::Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Mov::AtomType("mvhd")) {
            Binary::Reader mvhd = parser.contentsReader(atom);
            const Maybe<quint8> version = mvhd.readUint8();
            mvhd.skipBytes(version.value() == 1 ? 19 : 11);
            movie.movieTimescale = mvhd.readInt32().value();
        } else if (atom.type() == Mov::AtomType("trak")) {
            movie.tracks.push_back(readTrak(parser.contentsReader(atom), movie.movieTimescale, index++));
        }
    }
}

// The movie on the device; a compressed header is read from the bytes it inflates to, which
// the buffer keeps.
inline Movie read(QIODevice *device, QByteArray *inflated = nullptr, QBuffer *inflatedDevice = nullptr)
{
    Movie movie;
    Mov::Parser top(device);
    for (Mov::Atom atom = top.firstAtom(); atom.isValid(); atom = top.nextAtom()) {
        if (atom.type() == Mov::AtomType("moof"))
            movie.fragments << atom;
        if (atom.type() != Mov::AtomType("moov"))
            continue;
        const Binary::Reader moov = top.contentsReader(atom);
        const Binary::Reader cmov = child(moov, "cmov");
        if (cmov.device() && inflated && inflatedDevice) {
            Binary::Reader dcom = child(cmov, "dcom");
            Binary::Reader cmvd = child(cmov, "cmvd");
            if (dcom.readBytes(4) != "zlib")
                continue;
            *inflated = qUncompress(cmvd.readBytes(cmvd.size()));
            inflatedDevice->setBuffer(inflated);
            inflatedDevice->open(QIODevice::ReadOnly);
            readMoov(child(Binary::Reader::bigEndian(inflatedDevice), "moov"), movie);
        } else {
            readMoov(moov, movie);
        }
    }
    return movie;
}

} // namespace MovFileTracks
