#pragma once

// What the tests of the time widgets share: one font and style wherever they run, so layouts
// built on font metrics are the same every time, and timecodes written as text.

#include "TestFont.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

namespace TimeTest {

// DejaVu Sans at 14 pixels.
inline bool useTestFont()
{
    return TestFont::use(14);
}

inline Media::FrameRate rate25()
{
    return Media::FrameRate(25, 1, false);
}
inline Media::FrameRate rate23976()
{
    return Media::FrameRate(24000, 1001, false);
}
inline Media::FrameRate rate2997df()
{
    return Media::FrameRate(30000, 1001, true);
}
inline Media::FrameRate rate50()
{
    return Media::FrameRate(50, 1, false);
}
inline Media::FrameRate rate5994df()
{
    return Media::FrameRate(60000, 1001, true);
}

// "hh:mm:ss:ff" at the rate; "" for the null timecode.
inline Media::Timecode tc(const QString &text, const Media::FrameRate &rate)
{
    if (text.isEmpty())
        return Media::Timecode();
    return Media::Timecode::fromString(text, Media::Timecode::FormatColon, rate);
}

inline QString text(const Media::Timecode &timecode)
{
    return timecode.isNull() ? QString() : timecode.toString(Media::Timecode::FormatColon);
}

} // namespace TimeTest
