// Feeds fuzzed text to the readers of typed-in and stored texts: timecodes at a fuzzed rate,
// aspect ratios, file sizes, versions, bit arrays and placeholder substitution. A value that
// was read writes a text that reads back to the same value.
#include "FuzzSupport.h"
#include "media/core/AspectRatio.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "util/app/Version.h"
#include "util/core/BitArrays.h"
#include "util/core/Replace.h"
#include "util/files/FileSize.h"

#include <QBitArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace {

QString consumeText(FuzzedDataProvider &input)
{
    return QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(256)));
}

Media::FrameRate consumeRate(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return Media::FrameRate(25, 1, false);
    case 1:
        return Media::FrameRate(30000, 1001, true);
    case 2:
        return Media::FrameRate(input.ConsumeIntegralInRange(1, 120), input.ConsumeIntegralInRange(1, 1001), false);
    default:
        return Media::FrameRate(input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>(), input.ConsumeBool());
    }
}

void readTimecode(FuzzedDataProvider &input)
{
    const auto format = Media::Timecode::Format(input.ConsumeIntegralInRange(0, 7));
    const Media::FrameRate rate = consumeRate(input);
    const QString text = consumeText(input);
    const Media::Timecode timecode = Media::Timecode::fromString(text, format, rate);
    for (int shown = Media::Timecode::FormatColon; shown <= Media::Timecode::FormatMilliseconds; ++shown)
        timecode.toString(Media::Timecode::Format(shown));
    timecode.totalFrames();
    timecode.toSMPTE();
    Media::Timecode next = timecode;
    ++next;
    Media::Timecode::diff(timecode, next);
    // A valid timecode of a rate without drop frames reads back from its plain text.
    if (timecode.isValid() && !timecode.frameRate().isDropFrame())
        check(Media::Timecode::fromString(timecode.toString(Media::Timecode::FormatColon), timecode.frameRate())
            == timecode);
}

void readAspectRatio(FuzzedDataProvider &input)
{
    const auto type = input.ConsumeBool() ? Media::AspectRatio::Pixel : Media::AspectRatio::Display;
    const Media::AspectRatio ratio = Media::AspectRatio::fromString(consumeText(input), type);
    ratio.toDisplayString();
    ratio.ratio();
    if (ratio.isValid())
        check(Media::AspectRatio::fromString(ratio.toString(), type) == ratio);
}

void readFileSize(FuzzedDataProvider &input)
{
    const quint64 bytes = FileSize::fromString(consumeText(input));
    const QPair<quint64, quint64> parts = FileSize::decompose(bytes);
    check(parts.first * parts.second == bytes);
    for (const auto prefix : {FileSize::Base1024, FileSize::Base1000})
        FileSize::fromString(FileSize::toString(bytes, prefix, input.ConsumeIntegralInRange(0u, 20u)));
}

void readVersion(FuzzedDataProvider &input)
{
    const Version version = Version::fromString(consumeText(input));
    // Signs are accepted, but the text form leaves out a negative revision or sub-revision
    // (they read as unset): only versions whose parts all show come back the same.
    const bool allShown = version.revision >= 0 || (version.revision == -1 && version.subRevision < 0);
    if (version.isValid() && allShown)
        check(Version::fromString(version.toString(Version::All)) == version);
}

void readBits(FuzzedDataProvider &input)
{
    const QString text = consumeText(input);
    const QBitArray plain = bitArrayFromString(text);
    check(bitArrayFromString(bitArrayAsString(plain)) == plain);
    const QBitArray user = bitArrayFromUserString(text);
    check(bitArrayFromUserString(bitArrayAsUserString(user)) == user);
    // A support text sizes the array by its highest number: one word can ask for 2^31 bits, and
    // each such array costs a quarter of a gigabyte to clear. Arrays up to 2^24 bits are read;
    // the limits above that are the unit tests' cases.
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        if (part.toInt(&ok, 10) > (1 << 24) && ok)
            return;
    }
    const QBitArray support = bitArrayFromSupportString(text);
    const QString supportText = bitArrayAsSupportString(support);
    check(bitArrayAsSupportString(bitArrayFromSupportString(supportText)) == supportText);
    const int highest = highestSetBit(support);
    check(highest == -1 || support.testBit(highest));
}

void substitute(FuzzedDataProvider &input)
{
    const int number = input.ConsumeIntegral<int>();
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58), QTimeZone::utc());
    const QString text = consumeText(input);
    const QString numbered = Replace::substituteNumber(text, number);
    if (!text.contains(QLatin1String("%n"), Qt::CaseInsensitive))
        check(numbered == text);
    const QString dated = Replace::substituteDateTime(text, when);
    if (!text.contains(QLatin1Char('%')))
        check(dated == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
        readTimecode(input);
        break;
    case 1:
        readAspectRatio(input);
        break;
    case 2:
        readFileSize(input);
        break;
    case 3:
        readVersion(input);
        break;
    case 4:
        readBits(input);
        break;
    default:
        substitute(input);
        break;
    }
    return 0;
}
