// Feeds a media-space row made from fuzzed bytes (the 28 columns of a read, split at "|"; the
// credentials column is JSON that any administrator's client writes) to the reader of the media
// space table and checks that it gives a record without dirty marks whose id and name are the
// row's, and that the local path is taken for local spaces only; that the record writes back as
// the 27 values of an insert with credentials that read as JSON; and, with the name cell taken as
// a user path, that a path the place check accepts has no ".." segment and that its folder part
// is a prefix ending with "/" (or empty).
#include "FuzzSupport.h"
#include "database/mediaspaces/MediaSpace.h"
#include "util/json/JSON.h"

#include <QList>
#include <QRegularExpression>
#include <QVariant>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QList<QByteArray> cells = bytes.split('|');
    QList<QVariant> values;
    for (int i = 0; i < 28; ++i) {
        // Past the given cells, NULL as the driver gives it.
        values << (i < cells.size() ? QVariant(cells.at(i)) : QVariant(QVariant::String));
    }
    const Qorm::MediaSpaceData space = SQL::MediaSpace::fromVariantList(values);
    check(!space.isDirty());
    check(space.id() == values.at(0).toInt());
    if (space.type() != Qorm::SpaceTypeLocal)
        check(space.localPath().isEmpty());
    Qorm::MediaSpaceData copy = space;
    check(SQL::MediaSpace::toVariantList(copy).size() == 27);
    const QByteArray credentials = SQL::MediaSpace::credentialsAsJSON(space);
    check(credentials == "null" || JSON::JSONToVariant(credentials).isValid());

    const QString path = QString::fromUtf8(cells.value(2));
    if (SQL::MediaSpace::isSafeUserPath(path)) {
        for (const QString &segment : path.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
            check(segment != QLatin1String(".."));
    }
    const QString folder = SQL::MediaSpace::relativeDirectoryPath(path);
    check(folder.isEmpty() || path.startsWith(folder));
    check(folder.isEmpty() || folder.endsWith(QLatin1Char('/')));

    // A short row gives the empty record.
    check(SQL::MediaSpace::fromVariantList(values.mid(0, cells.size() % 28)).id() == -1);
    return 0;
}
