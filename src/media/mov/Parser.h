#pragma once

#include "media/mov/Atom.h"
#include "util/binary/Reader.h"

class QIODevice;

namespace Mov {

// Walks the atoms of one level (a whole device, or the content of one atom), reading headers
// only. The walk: firstAtom(), then nextAtom() while the atom is valid; contentsReader() hands
// an atom's content to the reader of its kind. Each reader keeps its own position and the
// parser seeks back before every header, so contents may be read between the calls.
//
// An atom that claims more bytes than remain is returned as it claims (a file still being
// written yields its partial last atom); its contents reader is cut to the level's end and the
// walk ends after it.
class Parser
{
public:
    // The whole device, which must stay open for the parser's lifetime.
    explicit Parser(QIODevice *device);
    // The section of the reader, as a rule a parent atom's contents reader.
    explicit Parser(const Binary::Reader &reader);
    virtual ~Parser();

    // Without it a 32-bit size of 0 is four filler bytes; with it, the end of the level.
    void setNullIsLegalTerminator(bool terminates) { m_nullIsLegalTerminator = terminates; }

    Atom firstAtom();
    Atom nextAtom();
    // A reader over exactly the atom's content, cut to this level's section.
    Binary::Reader contentsReader(const Atom &atom) const;

private:
    Atom parseAtom();
    // Passes over zero words from the reader's position; the first word that is not zero, or
    // absent when the level ends first.
    Maybe<quint32> skipZeroWords();

    Binary::Reader m_reader;
    qint64 m_nextAtomPos = 0;
    bool m_nullIsLegalTerminator = false;
};

} // namespace Mov
