#pragma once

#include "media/mov/AtomType.h"
#include "util/binary/Reader.h"

#include <QMap>
#include <QString>

namespace Mov {

// The text atoms of a movie's user data ("udta"): the children whose type begins with 0xA9
// (the clip name "\xA9nam", the tape or track name "\xA9trk", the comment "\xA9cmt" and others),
// each holding language-tagged text records of which the first that decodes counts.
class UserData
{
public:
    // The contents of a "udta" atom; what cannot be decoded is absent.
    explicit UserData(Binary::Reader reader);
    virtual ~UserData();

    // The text of the type; a null string when there is none.
    QString value(const AtomType &type) const { return m_values.value(type); }

private:
    // What a record's size counts. Writers differ: QuickTime's size is the text's length, others
    // count the 4-byte header too. The layout under which the atom's records end exactly at its
    // end is the one it was written in; when neither does, each record is judged alone.
    enum class SizeCounts { Text, TextAndHeader, ByRecord };

    // The text of one text atom: its first record that decodes; null when none does.
    static QString readInternational(Binary::Reader reader);
    static QString readOneInternational(Binary::Reader &reader, SizeCounts counts);
    static bool recordsEndTogether(Binary::Reader reader, SizeCounts counts);
    static QString decodeString(quint16 language, const QByteArray &bytes);
    static QString decodeMac(quint16 language, const QByteArray &bytes);
    static QString decodeUnicode(const QByteArray &bytes);

    QMap<AtomType, QString> m_values;
};

} // namespace Mov
