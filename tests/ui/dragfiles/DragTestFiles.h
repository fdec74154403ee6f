#pragma once

// What the drag-file tests share: a clip of the capture the metadata stand-in knows, and the
// comparison of a drag's files with those the one-call form wrote.
#include "SequenceTestClips.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

namespace DragTest {

const int Capture = 31;

// The file's bytes; an FCP XML asset's uid is new in every file written.
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QString::fromUtf8(file.readAll())
        .replace(QRegularExpression(QStringLiteral(" uid=\"[0-9a-f]+\"")), QStringLiteral(" uid=\"\""))
        .toUtf8();
}

// A clip of 500 frames of the capture, on a media space, with an id of its own.
inline Qorm::ClipPtr captureClip(int id, bool opAtom)
{
    SequenceTest::ClipSpec spec;
    spec.id = id;
    spec.name = QStringLiteral("Clip%1").arg(spec.id);
    spec.type = opAtom ? Util::FileType::mxfopatom() : Util::FileType::mov();
    spec.captureId = Capture;
    spec.frames = 500;
    spec.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
    spec.path = QStringLiteral("Media/%1.mxf").arg(spec.name);
    return SequenceTest::makeClip(spec);
}

// The drag's files are local ones of the suffix and hold what was expected, in that order.
// Check QTest::currentTestFailed() after.
inline void compareFiles(const QList<QUrl> &urls, const QList<QByteArray> &expected, const QString &suffix)
{
    QCOMPARE(urls.size(), expected.size());
    for (int i = 0; i < urls.size(); ++i) {
        QVERIFY(urls.at(i).isLocalFile());
        QCOMPARE(QFileInfo(urls.at(i).toLocalFile()).suffix(), suffix);
        QCOMPARE(contents(urls.at(i).toLocalFile()), expected.at(i));
    }
}

} // namespace DragTest
