#pragma once

#include "util/filetypes/FileTypeImpl.h"

namespace Util {

// A media kind with no content probe of its own.
class MediaFileTypeImpl : public FileTypeImpl
{
public:
    MediaFileTypeImpl(const QString &name, const QStringList &furtherSuffixes);

    bool isMedia() const override;
};

// IFF form "AIFF" or "AIFC".
class AiffFileTypeImpl : public MediaFileTypeImpl
{
public:
    AiffFileTypeImpl();
    bool identify(const QByteArray &buffer) const override;
};

// QuickTime: brand "qt" or a movie atom first.
class MovFileTypeImpl : public MediaFileTypeImpl
{
public:
    MovFileTypeImpl();
    bool identify(const QByteArray &buffer) const override;
};

// MPEG-2 program stream: pack start code.
class Mp2PsFileTypeImpl : public MediaFileTypeImpl
{
public:
    Mp2PsFileTypeImpl();
    bool identify(const QByteArray &buffer) const override;
};

// MPEG-2 elementary stream: sequence header code.
class Mp2RawFileTypeImpl : public MediaFileTypeImpl
{
public:
    Mp2RawFileTypeImpl();
    bool identify(const QByteArray &buffer) const override;
};

// MPEG-2 transport stream: the sync byte of a plain or time-stamped packet.
class Mp2TsFileTypeImpl : public MediaFileTypeImpl
{
public:
    Mp2TsFileTypeImpl();
    bool identify(const QByteArray &buffer) const override;
};

// MP4: brands "mp42", "M4A" and "M4V".
class Mp4FileTypeImpl : public MediaFileTypeImpl
{
public:
    Mp4FileTypeImpl();
    bool identify(const QByteArray &buffer) const override;
};

// RIFF form "WAVE".
class WavFileTypeImpl : public MediaFileTypeImpl
{
public:
    WavFileTypeImpl();
    bool identify(const QByteArray &buffer) const override;
};

// The MPEG suffixes, which several containers share.
class AmbiguousMpegFileTypeImpl : public FileTypeImpl
{
public:
    explicit AmbiguousMpegFileTypeImpl(const QString &name);

    bool isMedia() const override;
    bool isAmbiguous() const override;
    QList<const FileTypeImpl *> moreSpecificTypes() const override;
};

// "snd": AIFF or WAV.
class SndFileTypeImpl : public FileTypeImpl
{
public:
    SndFileTypeImpl();

    bool isMedia() const override;
    bool isAmbiguous() const override;
    QList<const FileTypeImpl *> moreSpecificTypes() const override;
};

} // namespace Util
