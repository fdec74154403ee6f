#pragma once

#include <QString>
#include <QStringList>

class QDebug;
class QFileInfo;
class QUrl;

namespace Util {

class FileTypeImpl;

// A kind of file: a handle to one shared, immutable entry of the process-wide type table.
// Copied and compared freely between threads.
class FileType
{
public:
    // The null type.
    FileType();
    // Wraps the type object; a null pointer gives the null type.
    explicit FileType(const FileTypeImpl *impl);

    // By suffix alone; an ambiguous result other than MXF is warned about.
    static FileType fromSuffix(const QString &suffix);
    static FileType fromInfo(const QFileInfo &info);
    static FileType fromPath(const QString &path);
    static FileType fromUrl(const QUrl &url);
    // By suffix, refined from the file's first bytes where the suffix is ambiguous or missing.
    static FileType fromInfoOrContent(const QFileInfo &info);
    static FileType fromPathOrContent(const QString &path);
    // By the file's first bytes alone.
    static FileType fromContentOnly(const QFileInfo &info);
    // The suffix lookup without the ambiguity warning.
    static FileType internalFromSuffix(const QString &suffix);

    // This type when specific, else the candidate that the file's first bytes show, else null.
    FileType refineFromContent(const QFileInfo &info) const;

    bool isNull() const;
    bool isMedia() const;
    bool isImage() const;
    bool isRawImage() const;
    bool isAmbiguous() const;

    QString standardSuffix() const;
    QStringList knownSuffixes() const;

    bool operator==(const FileType &other) const;
    bool operator!=(const FileType &other) const;

    static FileType mxf();
    static FileType mxfop1a();
    static FileType mxfop1b();
    static FileType aiff();
    static FileType avi();
    static FileType dv();
    static FileType qormRawDir();
    static FileType mov();
    static FileType mp2ps();
    static FileType mp2raw();
    static FileType mp2ts();
    static FileType mp3();
    static FileType mp4();
    static FileType wav();
    static FileType wmv();
    static FileType flv();
    static FileType vob();
    static FileType mxfopatom();
    static FileType r3d();
    static FileType bmp();
    static FileType gif();
    static FileType jpeg();
    static FileType jpeg2000();
    static FileType png();
    static FileType tiff();
    static FileType raw();
    static FileType dpx();
    static FileType cin();
    static FileType dng();
    static FileType ari();
    static FileType exr();
    static FileType dsstore();
    static FileType psd();
    static FileType ai();
    static FileType pdf();
    static FileType svg();
    static FileType esindex();
    static FileType mxfopsonycustom();
    static FileType braw();

private:
    const FileTypeImpl *m_impl;
};

} // namespace Util

// "[no filetype]" for the null type, else the standard suffix as a string.
QDebug operator<<(QDebug debug, const Util::FileType &type);

// Whether the name's suffix is a media kind, excluding MXF files named as a camera card's audio track.
bool looksLikeAVideoFile(const QFileInfo &info);
// Whether the file name (not the path) has the form of the audio file of an OP-Atom set.
bool looksLikeAudioMXF(const QFileInfo &info);
