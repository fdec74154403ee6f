#pragma once

// The SVG drawing children as tests watch them. CountedSvgChildren counts those started while it
// lives: the drawing program is a script that notes each start in a file of its own, then runs
// the real one in its place.
//
//     CountedSvgChildren children;
//     ... draw pictures ...
//     QCOMPARE(children.started(), 1);

#include "util/images/SvgChild.h"

#include <QFile>
#include <QTemporaryDir>

class CountedSvgChildren
{
public:
    CountedSvgChildren()
        : m_program(SvgChild::program())
    {
        if (!m_dir.isValid())
            return;
        QFile script(m_dir.filePath(QStringLiteral("counted.sh")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write("#!/bin/sh\necho started >> '" + QFile::encodeName(m_dir.filePath(QStringLiteral("starts")))
            + "'\nexec '" + QFile::encodeName(m_program) + "' \"$@\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SvgChild::setProgram(script.fileName());
        m_counting = true;
    }
    ~CountedSvgChildren() { SvgChild::setProgram(QString()); }
    CountedSvgChildren(const CountedSvgChildren &) = delete;
    CountedSvgChildren &operator=(const CountedSvgChildren &) = delete;

    // The script is in place.
    bool isCounting() const { return m_counting; }
    int started() const
    {
        QFile starts(m_dir.filePath(QStringLiteral("starts")));
        return starts.open(QIODevice::ReadOnly) ? starts.readAll().count('\n') : 0;
    }

private:
    QTemporaryDir m_dir;
    const QString m_program;
    bool m_counting = false;
};

// While it lives, the drawing children are held to a CPU limit of a second, which the spinning
// pictures (HostileSvg::spinning) surely reach, on any machine and in any build; the usual
// limits after.
class SpinningSvgRefused
{
public:
    SpinningSvgRefused()
        : m_usual(SvgChild::limits())
    {
        SvgChild::Limits limits = m_usual;
        limits.cpuSeconds = 1;
        SvgChild::setLimits(limits);
    }
    ~SpinningSvgRefused() { SvgChild::setLimits(m_usual); }
    SpinningSvgRefused(const SpinningSvgRefused &) = delete;
    SpinningSvgRefused &operator=(const SpinningSvgRefused &) = delete;

private:
    const SvgChild::Limits m_usual;
};
