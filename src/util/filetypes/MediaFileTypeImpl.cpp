#include "util/filetypes/MediaFileTypeImpl.h"

namespace Util {

MediaFileTypeImpl::MediaFileTypeImpl(const QString &name, const QStringList &furtherSuffixes)
    : FileTypeImpl(name, furtherSuffixes)
{
}

bool MediaFileTypeImpl::isMedia() const
{
    return true;
}

AiffFileTypeImpl::AiffFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("aiff"), {QStringLiteral("aif"), QStringLiteral("afc"), QStringLiteral("aifc")})
{
}

bool AiffFileTypeImpl::identify(const QByteArray &buffer) const
{
    return hasBytesAt(buffer, 0, "FORM", 4) && (hasBytesAt(buffer, 8, "AIFF", 4) || hasBytesAt(buffer, 8, "AIFC", 4));
}

MovFileTypeImpl::MovFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mov"), {})
{
}

bool MovFileTypeImpl::identify(const QByteArray &buffer) const
{
    return hasBytesAt(buffer, 4, "ftypqt", 6) || hasBytesAt(buffer, 4, "moov", 4);
}

Mp2PsFileTypeImpl::Mp2PsFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mp2ps"), {})
{
}

bool Mp2PsFileTypeImpl::identify(const QByteArray &buffer) const
{
    return hasBytesAt(buffer, 0, "\x00\x00\x01\xba", 4);
}

Mp2RawFileTypeImpl::Mp2RawFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mp2raw"), {})
{
}

bool Mp2RawFileTypeImpl::identify(const QByteArray &buffer) const
{
    return hasBytesAt(buffer, 0, "\x00\x00\x01\xb3", 4);
}

Mp2TsFileTypeImpl::Mp2TsFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mp2ts"), {})
{
}

bool Mp2TsFileTypeImpl::identify(const QByteArray &buffer) const
{
    // Byte 4 for the 192-byte packets of M2TS, which carry a 4-byte time stamp first.
    return hasBytesAt(buffer, 0, "\x47", 1) || hasBytesAt(buffer, 4, "\x47", 1);
}

Mp4FileTypeImpl::Mp4FileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mp4"), {QStringLiteral("m4a"), QStringLiteral("m4av")})
{
}

bool Mp4FileTypeImpl::identify(const QByteArray &buffer) const
{
    // The fourth byte of the M4A and M4V brands is not compared.
    return hasBytesAt(buffer, 4, "ftypmp42", 8) || hasBytesAt(buffer, 4, "ftypM4A", 7)
        || hasBytesAt(buffer, 4, "ftypM4V", 7);
}

WavFileTypeImpl::WavFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("wav"), {QStringLiteral("bwf")})
{
}

bool WavFileTypeImpl::identify(const QByteArray &buffer) const
{
    return hasBytesAt(buffer, 0, "RIFF", 4) && hasBytesAt(buffer, 8, "WAVE", 4);
}

AmbiguousMpegFileTypeImpl::AmbiguousMpegFileTypeImpl(const QString &name)
    : FileTypeImpl(name, {})
{
}

bool AmbiguousMpegFileTypeImpl::isMedia() const
{
    return true;
}

bool AmbiguousMpegFileTypeImpl::isAmbiguous() const
{
    return true;
}

QList<const FileTypeImpl *> AmbiguousMpegFileTypeImpl::moreSpecificTypes() const
{
    const Table &t = table();
    return {t.mp2ts, t.mp2ps, t.mp2raw, t.mp3, t.mp4, t.mov};
}

SndFileTypeImpl::SndFileTypeImpl()
    : FileTypeImpl(QStringLiteral("snd"), {})
{
}

bool SndFileTypeImpl::isMedia() const
{
    return true;
}

bool SndFileTypeImpl::isAmbiguous() const
{
    return true;
}

QList<const FileTypeImpl *> SndFileTypeImpl::moreSpecificTypes() const
{
    const Table &t = table();
    return {t.aiff, t.wav};
}

} // namespace Util
