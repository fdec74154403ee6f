// Walks fuzzed bytes as a MOV or MP4 file: every level of atoms, each contents reader checked to
// lie inside its parent and to read back the file's own bytes; each table, edit list, media
// header, sample description, elementary stream descriptor, user data and track handed to its
// reader.
#include "FuzzSupport.h"
#include "media/mov/EsDescriptor.h"
#include "media/mov/Parser.h"
#include "media/mov/Track.h"
#include "media/mov/UserData.h"

#include <QBuffer>

#include <cstdint>

namespace {

// Kinds that walk() descends into. Some of them ("trak", "stbl", "edts", "udta") also have a
// reader in readContents(), so their bytes are read once as a whole and again child by child.
const QList<QByteArray> Containers
    = {"moov", "trak", "mdia", "minf", "stbl", "edts", "udta", "moof", "traf", "dinf", "gmhd", "cmov", "mvex", "meta"};

// Results are dropped, since the reading itself is what gets exercised. A kind with no branch here
// is passed over.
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
    else if (kind == "udta")
        Mov::UserData {contents};
    else if (kind == "trak")
        Mov::Track::readFromTrak(contents, 600, 0, 0, true);
}

// `level` spans the parent's contents, while `file` stays the whole input at every depth, because
// section positions count from the start of the file.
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
        // The bounds checks above must come first: mid() clips a range that runs past the end,
        // which would blur a bad section into a mere difference of bytes.
        check(bytes == file.mid(int(section.start()), int(section.size())));
        // A new reader is asked for at each use, so none starts where readBytes() left `contents`.
        readContents(atom.type(), parser.contentsReader(atom));
        // Nested headers cost few bytes, so the depth limit bounds the recursion. The file level
        // is 0; atoms at level 8 are still read but not entered.
        if (depth < 8 && Containers.contains(atom.type().bytes()))
            walk(parser.contentsReader(atom), file, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    // QBuffer keeps a pointer to `bytes`, which must therefore outlive it and stay unchanged
    // during the walk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    walk(Binary::Reader::bigEndian(&buffer), bytes, 0);
    return 0;
}
