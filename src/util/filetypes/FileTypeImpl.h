#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

namespace Util {

// One kind of file: its name (the standard suffix), further suffixes and content probe.
// Objects are created once, registered by suffix and never destroyed.
class FileTypeImpl
{
public:
    // The kinds that exist from the start, in the order they are created and registered.
    struct Table
    {
        const FileTypeImpl *null;
        const FileTypeImpl *aiff;
        const FileTypeImpl *avi;
        const FileTypeImpl *dv;
        const FileTypeImpl *qormRawDir;
        const FileTypeImpl *mov;
        const FileTypeImpl *mp2ps;
        const FileTypeImpl *mp2raw;
        const FileTypeImpl *mp2ts;
        const FileTypeImpl *mp3;
        const FileTypeImpl *mp4;
        const FileTypeImpl *mxf;
        const FileTypeImpl *mxfopatom;
        const FileTypeImpl *mxfop1a;
        const FileTypeImpl *mxfop1b;
        const FileTypeImpl *wav;
        const FileTypeImpl *wmv;
        const FileTypeImpl *flv;
        const FileTypeImpl *vob;
        const FileTypeImpl *r3d;
        const FileTypeImpl *mpg;
        const FileTypeImpl *mpeg;
        const FileTypeImpl *m2v;
        const FileTypeImpl *mpv;
        const FileTypeImpl *m2t;
        const FileTypeImpl *m2ts;
        const FileTypeImpl *ts;
        const FileTypeImpl *mts;
        const FileTypeImpl *m4v;
        const FileTypeImpl *snd;
        const FileTypeImpl *bmp;
        const FileTypeImpl *gif;
        const FileTypeImpl *jpeg;
        const FileTypeImpl *jp2;
        const FileTypeImpl *png;
        const FileTypeImpl *tiff;
        const FileTypeImpl *dpx;
        const FileTypeImpl *cin;
        const FileTypeImpl *dng;
        const FileTypeImpl *exr;
        const FileTypeImpl *ari;
        const FileTypeImpl *psd;
        const FileTypeImpl *svg;
        const FileTypeImpl *ai;
        const FileTypeImpl *pdf;
        const FileTypeImpl *raw;
        const FileTypeImpl *dsstore;
        const FileTypeImpl *esindex;
        const FileTypeImpl *mxfopsonycustom;
        const FileTypeImpl *braw;
    };

    FileTypeImpl(const QString &name, const QStringList &furtherSuffixes);
    virtual ~FileTypeImpl();
    FileTypeImpl(const FileTypeImpl &) = delete;
    FileTypeImpl &operator=(const FileTypeImpl &) = delete;

    virtual qint16 refineBufferSize() const;
    virtual bool isNull() const;
    virtual bool isMedia() const;
    virtual bool isImage() const;
    virtual bool isRawImage() const;
    virtual bool isAmbiguous() const;
    // The candidates of an ambiguous kind, in the order they are tried.
    virtual QList<const FileTypeImpl *> moreSpecificTypes() const;
    // The content probe: whether the buffer's first bytes are of this kind.
    virtual bool identify(const QByteArray &buffer) const;

    QString standardSuffix() const;
    QStringList knownSuffixes() const;
    // The first candidate that accepts the buffer, or the null kind; a specific kind answers itself.
    const FileTypeImpl *refineFromContent(const QByteArray &buffer) const;

    // The table, built on first use; safe to reach from any thread.
    static const Table &table();
    // Suffix to kind, ordered by key. Read and extend it only while holding s_mutex.
    static QMap<QString, const FileTypeImpl *> &staticMap();
    // The kind registered for the suffix (any case); an unknown suffix gets a new plain kind.
    static const FileTypeImpl *forSuffix(QString suffix);
    // Every registered kind that is not ambiguous, in the order of registration.
    static QList<const FileTypeImpl *> allSpecificTypes();

    static std::mutex s_mutex;

protected:
    // Whether the buffer holds the bytes at the offset; false when they would run past its end.
    static bool hasBytesAt(const QByteArray &buffer, int offset, const char *bytes, int length);
    static bool hasBytesAt(const QByteArray &buffer, int offset, const QByteArray &bytes);

    QList<QByteArray> m_signatures;

private:
    QString m_name;
    QStringList m_knownSuffixes;
};

} // namespace Util
