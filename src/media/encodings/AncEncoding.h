#pragma once

#include "media/core/AncEncodingId.h"

#include <QMetaType>
#include <QString>

class QDataStream;
class QDebug;

namespace Media {

// The encoding of an ancillary data track: raw VBI or ANC lines, QuickTime caption tracks,
// the Matrox formats or MXF generic data. The catalogue holds the ten named encodings; the
// null encoding (id 0, "null") is not among them.
class AncEncoding
{
public:
    AncEncoding();
    AncEncoding(AncEncodingId::AncEncodingId id, int bits, const QString &internalName);

    static AncEncoding unknown();
    static AncEncoding rawVbi8bit();
    static AncEncoding rawVbi10bit();
    static AncEncoding rawAnc10bit();
    static AncEncoding qtClosedCaptions();
    static AncEncoding qtCcCEA608();
    static AncEncoding qtCcCEA708();
    static AncEncoding matroxRaw10bit();
    static AncEncoding matroxAnc16bit();
    static AncEncoding mxfData();

    // The catalogue, filled before its first use. Lookups by id are silent; lookups by name
    // warn when the name is unknown.
    static void initMap();
    static void add(const AncEncoding &encoding);
    static AncEncoding fromIntId(int id);
    static AncEncoding fromInternalName(const QString &name);

    int intId() const { return m_id; }
    int bits() const { return m_bits; }
    QString internalName() const { return m_internalName; }

    bool isNull() const { return m_id == AncEncodingId::None; }
    // An id and a word width.
    bool isComplete() const { return m_id != AncEncodingId::None && m_bits != 0; }
    bool hasClosedCaptions() const;

    // "?" and a null string for ids outside the catalogue.
    QString shortName() const;
    QString longName() const;
    // The internal name; caption encodings add their word width ("qtCcCEA608 8-bit").
    QString debugString() const;

    // All three fields.
    bool operator==(const AncEncoding &other) const;
    bool operator!=(const AncEncoding &other) const { return !(*this == other); }

private:
    AncEncodingId::AncEncodingId m_id;
    qint32 m_bits;
    QString m_internalName;
};

// The internal name; reading looks it up in the catalogue.
QDataStream &operator<<(QDataStream &stream, const AncEncoding &encoding);
QDataStream &operator>>(QDataStream &stream, AncEncoding &encoding);
QDebug operator<<(QDebug debug, const AncEncoding &encoding);

} // namespace Media

Q_DECLARE_METATYPE(Media::AncEncoding)
