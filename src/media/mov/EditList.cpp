/*
 * Turns an edit atom into an ordered list of entries, each with a track duration, a media time and
 * a media rate. The outer atom is searched for its list atom, whose version picks the entry width
 * before the entries are decoded. If reading the entries fails, the whole list is dropped and null
 * is returned.
 */
#include "media/mov/EditList.h"

#include "media/mov/Parser.h"
#include "media/mov/TableEntries.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Mov {

QDebug operator<<(QDebug debug, const EditListEntry &entry)
{
    return debug << "track duration" << entry.trackDuration() << "media time" << entry.mediaTime() << "media rate"
                 << entry.mediaRate();
}

EditList::~EditList() = default;

std::unique_ptr<EditList> EditList::readFromEdts(Binary::Reader reader)
{
    const AtomType elst("elst");
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        // The first list atom decides the result, even when it cannot be read; later ones are not
        // tried.
        if (atom.type() == elst)
            return readFromElst(parser.contentsReader(atom));
    }
    qCWarning(lcLibrary) << "Mov::Track: edit atom with no elst";
    return nullptr;
}

std::unique_ptr<EditList> EditList::readFromElst(Binary::Reader reader)
{
    const Maybe<quint8> version = reader.readUint8();
    reader.skipBytes(3);
    const Maybe<qint32> count = version ? reader.readInt32() : Maybe<qint32>();
    if (!count)
        return nullptr;
    if (count.value() < 1) {
        qCWarning(lcLibrary) << "Mov::EditList: bad entry count" << count.value();
        return nullptr;
    }
    if (version.value() > 1) {
        qCWarning(lcLibrary) << "Mov::EditList: unknown version" << version.value();
        return nullptr;
    }
    // Version 1: 64-bit duration and media time, written once a track passes 2^31 units.
    const bool wide = version.value() == 1;
    std::unique_ptr<EditList> list(new EditList);
    // Wide entries take 8 + 8 + 4 = 20 bytes, narrow ones 4 + 4 + 4 = 12. Media times are read as
    // signed, so a stored -1 stays -1 in either width.
    const bool read
        = TableEntries::read(reader, count.value(), wide ? 20 : 12, "Mov::EditList:", [&](const uchar *entry) {
              if (wide)
                  list->add(EditListEntry(TableEntries::int64At(entry), TableEntries::int64At(entry + 8),
                      TableEntries::int32At(entry + 16)));
              else
                  list->add(EditListEntry(TableEntries::int32At(entry), TableEntries::int32At(entry + 4),
                      TableEntries::int32At(entry + 8)));
              return true;
          });
    if (!read)
        return nullptr;
    return list;
}

EditListEntry EditList::getFirstNonEmptyEntry() const
{
    for (const EditListEntry &entry : m_entries) {
        if (!entry.isEmptyEdit())
            return entry;
    }
    // Reached when the list has no entries or only empty edits; the -1 fields mark that case and
    // must not be used as a real duration or time.
    return EditListEntry(-1, -1, -1);
}

} // namespace Mov
