// Walks fuzzed bytes as a MOV or MP4 file: every level of atoms, each contents reader checked to
// lie inside its parent and to read back the file's own bytes; each table, edit list, media
// header, sample description and elementary stream descriptor handed to its reader; each track
// assembled and its edited frames looked up, its timecode read from the file.
#include "FuzzSupport.h"
#include "MovFileTracks.h"
#include "media/mov/EsDescriptor.h"

#include <QBuffer>

#include <cstdint>

namespace {

const QList<QByteArray> Containers
    = {"moov", "trak", "mdia", "minf", "stbl", "edts", "udta", "moof", "traf", "dinf", "gmhd", "cmov", "mvex", "meta"};

void readContents(const Mov::AtomType &type, const Binary::Reader &contents)
{
    const QByteArray kind = type.bytes();
    if (kind == "stts")
        Mov::TimeToSampleTable::readFromStts(contents);
    else if (kind == "ctts")
        Mov::ComposTimeToSampleTable::readFromCtts(contents);
    else if (kind == "stsc")
        Mov::SampleToChunkTable::readFromStsc(contents);
    else if (kind == "stsz")
        Mov::SampleSizeTable::readFromStsz(contents);
    else if (kind == "stco")
        Mov::ChunkOffsetTable::readFromStco(contents);
    else if (kind == "co64")
        Mov::ChunkOffsetTable::readFromCo64(contents);
    else if (kind == "stss")
        Mov::SyncSampleTable::readFromStss(contents);
    else if (kind == "stps")
        Mov::PartialSyncSampleTable::readFromStps(contents);
    else if (kind == "elst")
        Mov::EditList::readFromElst(contents);
    else if (kind == "edts")
        Mov::EditList::readFromEdts(contents);
    else if (kind == "mdhd")
        Mov::MediaHeader::readFromMdhd(contents);
    else if (kind == "esds")
        Mov::EsDescriptor::readFromEsds(contents);
    else if (kind == "stbl")
        Mov::SampleTable::readFromStbl(contents);
    else if (kind == "stsd")
        Mov::SampleTable().readStsd(contents);
}

void walk(const Binary::Reader &level, const QByteArray &file, int depth)
{
    Mov::Parser parser(level);
    for (Mov::Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        check(atom.contentSize() >= 0);
        Binary::Reader contents = parser.contentsReader(atom);
        const Binary::Section section = contents.section();
        check(section.start() >= level.section().start() && section.end() <= level.section().end());
        check(section.start() >= 0 && section.end() <= file.size());
        const QByteArray bytes = contents.readBytes(section.size());
        check(bytes == file.mid(int(section.start()), int(section.size())));
        readContents(atom.type(), parser.contentsReader(atom));
        if (depth < 8 && Containers.contains(atom.type().bytes()))
            walk(parser.contentsReader(atom), file, depth + 1);
    }
}

void lookUp(QIODevice *device, MovFileTracks::Movie &movie)
{
    for (MovFileTracks::FileTrack &fileTrack : movie.tracks) {
        Mov::Track *track = fileTrack.track.get();
        if (!track)
            continue;
        const int count = track->editedSampleCount();
        check(count >= 0 && count <= qMax(track->rawSampleCount(), 0));
        for (int i = -1; i <= qMin(count, 40); ++i) {
            track->timeForEditedIndex(i);
            const Maybe<int> raw = track->rawIndexForEditedIndex(i);
            check(!raw || (i >= 0 && i < count));
            track->findEditedSample(i);
            int found = 0;
            track->findEditedSamples(i, 8, found);
            check(found >= 0 && found <= 8);
        }
        if (track->isTimecode())
            static_cast<Mov::TimecodeTrack *>(track)->readTimecode(device, 0);
        track->beginFragment(2, 64);
        track->addFragmentSample(64, 10, Maybe<unsigned int>(), Maybe<unsigned int>());
        track->addFragmentSample(64, 20, Maybe<unsigned int>(), Maybe<unsigned int>());
        check(track->editedSampleCount() >= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    walk(Binary::Reader::bigEndian(&buffer), bytes, 0);
    QByteArray inflated;
    QBuffer inflatedDevice;
    MovFileTracks::Movie movie = MovFileTracks::read(&buffer, &inflated, &inflatedDevice);
    lookUp(&buffer, movie);
    return 0;
}
