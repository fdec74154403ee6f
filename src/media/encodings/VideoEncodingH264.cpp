/*
 * Keeps the default H.264 bit rates and works out an encoding's rate from them. The shared
 * catalogue holds one general default each for low, medium and high quality, and a table of rates
 * by quality and frame size; methods that reach it take its mutex for short stretches and log
 * after letting go. initH264DefaultBitRates reads overrides from the settings, general ones first
 * and then those for size groups. calcBitRate picks the rate for its quality and size, which is
 * meant for 25 fps, and scales it to the real frame rate.
 */
#include "LibraryLogging.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncodingCatalogue.h"
#include "util/files/FileSize.h"
#include "util/settings/Settings.h"

#include <QDebug>
#include <QMutexLocker>

#include <limits>

namespace Media {

namespace {

enum SizeClass { NoClass, NtscSD, PalSD, HD720, HD1080, UltraHD };

// The tests run in order and the first that holds decides. A size that passes none gets NoClass,
// which sameH264SizeClass never treats as a match.
SizeClass sizeClass(const FrameSize &size)
{
    if (size.isNtscSD())
        return NtscSD;
    if (size.isPalSD())
        return PalSD;
    if (size.is720HD())
        return HD720;
    if (size.is1080HD())
        return HD1080;
    if (size.isUltraHD())
        return UltraHD;
    return NoClass;
}

const Quality settingsQualities[] = {QualityLow, QualityMedium, QualityHigh};

// A bit-rate setting in whole bits per second. An empty setting means no override; one that
// does not give a usable rate is ignored, so that a typo cannot turn the defaults into 0.
bool readBitRateSetting(const Settings::Key &key, int *bits)
{
    const QString text = Settings::instance()->value(key, QString(""), Settings::DefaultStore).toString();
    if (text.isEmpty())
        return false;
    // The text goes through the file size parser, but the number is taken as bits per second, not
    // bytes.
    const quint64 count = FileSize::fromString(text);
    // The upper limit guards the cast to int below: 3000000000 is above 2147483647 and is rejected
    // instead of wrapping round. On each failing path *bits is left untouched.
    if (count == 0 || count > quint64(std::numeric_limits<int>::max())) {
        qCWarning(lcLibrary) << "VideoEncoding::initH264DefaultBitRates: ignoring bit rate setting" << key.toString()
                             << "value" << text;
        return false;
    }
    *bits = int(count);
    return true;
}

} // namespace

bool sameH264SizeClass(const FrameSize &a, const FrameSize &b)
{
    const SizeClass sizeClassOfA = sizeClass(a);
    // Without the NoClass test, two unrelated sizes outside the known classes would count as equal
    // and share a bit rate.
    return sizeClassOfA != NoClass && sizeClassOfA == sizeClass(b);
}

bool VideoEncodingCatalogue::hasDefault(Quality quality)
{
    return quality == QualityHigh || quality == QualityMedium || quality == QualityLow;
}

// Returns a reference into the shared catalogue, so hold the mutex while using it. Any quality
// other than high or low lands on the medium default, so check hasDefault before writing, or a
// custom quality would overwrite medium.
int &VideoEncodingCatalogue::defaultFor(Quality quality)
{
    if (quality == QualityHigh)
        return h264HighDefault;
    if (quality == QualityLow)
        return h264LowDefault;
    return h264MediumDefault;
}

// Fills the table with the general default of each quality, repeated for five frame sizes. It
// takes no lock, while the other methods here reach the same fields under the catalogue's mutex,
// so the caller has to hold it. The rates are copied: a general default changed later does not
// reach rows already built.
void VideoEncoding::initH264BitRateMap()
{
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    for (Quality quality : {QualityLow, QualityMedium, QualityHigh}) {
        const BitRate rate = BitRate::fromBit(catalogue.defaultFor(quality));
        VideoEncodingCatalogue::H264Rates rates;
        for (const FrameSize &size :
            {FrameSize::palSD(), FrameSize::ntscSD(), FrameSize::fullHD(), FrameSize::hd720(), FrameSize::ultraHD()})
            rates << qMakePair(size, rate);
        catalogue.h264Table.insert(quality, rates);
    }
}

bool VideoEncoding::setH264DefaultBitRate(Quality quality, const BitRate &rate)
{
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    {
        QMutexLocker lock(&catalogue.mutex);
        if (VideoEncodingCatalogue::hasDefault(quality))
            catalogue.defaultFor(quality) = rate.asIntBit();
    }
    // The test depends on the argument alone, so repeating it outside the lock gives the same
    // answer and keeps the logging out of the locked part.
    if (!VideoEncodingCatalogue::hasDefault(quality)) {
        qCWarning(lcLibrary) << "VideoEncoding::setH264DefaultBitRate: unknown quality (" << int(quality) << ")";
        return false;
    }
    qCDebug(lcLibrary) << "VideoEncoding::setH264DefaultBitRate: changed the default bit rate for"
                       << stringFromQuality(quality) << "quality of H.264"
                       << "; now is" << rate.asDoubleMbit() << "Mb/s";
    return true;
}

BitRate VideoEncoding::getH264DefaultBitRate(Quality quality)
{
    // The unknown case must be caught here, because defaultFor would answer it with the medium
    // rate.
    if (!VideoEncodingCatalogue::hasDefault(quality)) {
        qCWarning(lcLibrary) << "VideoEncoding::getH264DefaultBitRate: unknown quality (" << int(quality) << ")";
        return BitRate();
    }
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    QMutexLocker lock(&catalogue.mutex);
    return BitRate::fromBit(catalogue.defaultFor(quality));
}

// Changes the rate for one quality and one class of sizes in the table; the general defaults stay
// as they are. The first entry of the same class is overwritten and keeps its own size, otherwise
// the pair is appended.
bool VideoEncoding::setH264DefaultBitRate(Quality quality, const FrameSize &size, const BitRate &rate)
{
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    {
        QMutexLocker lock(&catalogue.mutex);
        // The table has to exist before the search below, or the built-in qualities would be
        // reported as unknown.
        catalogue.ensureH264Table();
    }
    const QString typeName = typeToString(TypeH264);

    enum { Changed, Added, Unknown } outcome = Unknown;
    {
        QMutexLocker lock(&catalogue.mutex);
        auto it = catalogue.h264Table.find(quality);
        if (it != catalogue.h264Table.end()) {
            // Assumes the size is new until the loop finds its class.
            outcome = Added;
            for (auto &pair : *it) {
                if (sameH264SizeClass(pair.first, size)) {
                    pair.second = rate;
                    outcome = Changed;
                    break;
                }
            }
            if (outcome == Added)
                it->append(qMakePair(size, rate));
        } else if (quality == QualityCustom) {
            // initH264BitRateMap makes no list for the custom quality, so the first rate set for
            // it creates one.
            catalogue.h264Table.insert(quality, {qMakePair(size, rate)});
            outcome = Added;
        }
    }

    if (outcome == Unknown) {
        qCWarning(lcLibrary) << "VideoEncoding::setH264DefaultBitRate: quality" << int(quality) << "is unknown";
        return false;
    }
    qCDebug(lcLibrary) << (outcome == Changed ? "VideoEncoding::setH264DefaultBitRate: changed the default bit rate for"
                                              : "VideoEncoding::setH264DefaultBitRate: added default bit rate for")
                       << stringFromQuality(quality) << "quality of" << typeName << "with frame size" << size
                       << "; now is" << rate.asDoubleMbit() << "Mb/s";
    return true;
}

void VideoEncoding::initH264DefaultBitRates()
{
    const Settings::Key root("h264", Settings::Key::Reset);
    const auto keyName = [](Quality quality) {
        return Settings::Key(
            QStringLiteral("%1-quality-bitrate").arg(stringFromQuality(quality)), Settings::Key::Reset);
    };

    // General defaults come first because initH264BitRateMap copies them into the table, and the
    // group settings then replace single entries. Run the other way round, a table already built
    // would miss these values.
    for (Quality quality : settingsQualities) {
        int bits = 0;
        if (readBitRateSetting(root + keyName(quality), &bits))
            setH264DefaultBitRate(quality, BitRate::fromBit(bits));
    }

    // Visited in the order of the group names.
    QMap<QString, QList<FrameSize>> groups;
    groups.insert(QStringLiteral("SD"), {FrameSize::ntscSD(), FrameSize::palSD()});
    groups.insert(QStringLiteral("HD"), {FrameSize::fullHD(), FrameSize::hd720()});
    groups.insert(QStringLiteral("UHD"), {FrameSize::ultraHD()});
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const Settings::Key groupKey = root + Settings::Key(group.key(), Settings::Key::Reset);
        for (Quality quality : settingsQualities) {
            int bits = 0;
            if (!readBitRateSetting(groupKey + keyName(quality), &bits))
                continue;
            // One group setting covers each size listed: an SD value is stored for NTSC and PAL
            // alike.
            for (const FrameSize &size : group.value())
                setH264DefaultBitRate(quality, size, BitRate::fromBit(bits));
        }
    }
}

// Sets this encoding's bit rate from the defaults and returns whether it did. It returns false and
// leaves the rate alone for types other than H.264, an invalid frame rate or a result that is not
// above 0.
bool VideoEncoding::calcBitRate(const FrameRate &rate, Quality quality)
{
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    {
        QMutexLocker lock(&catalogue.mutex);
        catalogue.ensureH264Table();
    }
    if (m_type != TypeH264 || !rate.isValid())
        return false;

    BitRate chosen;
    BitRate fallback;
    Quality current = quality;
    QString qualityText = stringFromQuality(quality);
    const FrameSize size = encodedSize();

    bool qualityFound = false;
    VideoEncodingCatalogue::H264Rates rates;
    {
        QMutexLocker lock(&catalogue.mutex);
        fallback = BitRate::fromBit(catalogue.h264MediumDefault);
        qualityFound = catalogue.h264Table.contains(current);
        if (!qualityFound)
            current = QualityMedium;
        // The list is copied under the lock, so the search below can run without it while another
        // thread changes the table.
        rates = catalogue.h264Table.value(current);
    }
    if (!qualityFound) {
        qCWarning(lcLibrary) << "VideoEncoding::calcBitRate: can't find default bit rates for quality" << qualityText
                             << "for" << m_userName << "; defaults to"
                             << "medium"
                             << "quality";
        qualityText = stringFromQuality(QualityMedium);
    }

    if (rates.isEmpty()) {
        qCWarning(lcLibrary) << "VideoEncoding::calcBitRate: can't find default bit rates for quality" << qualityText
                             << "for" << m_userName << "; defaults to" << fallback.asDoubleMbit() << "Mb/s @25fps";
        chosen = fallback;
    } else if (size.isValid()) {
        for (const auto &pair : qAsConst(rates)) {
            if (sameH264SizeClass(pair.first, size)) {
                chosen = pair.second;
                break;
            }
        }
    }

    // A rate of 0 means nothing was chosen: the size is invalid, or no entry shares its class. The
    // general default steps in, which for a custom quality is the medium one. Only the invalid
    // size is logged.
    if (chosen.asIntBit() == 0) {
        {
            QMutexLocker lock(&catalogue.mutex);
            chosen = BitRate::fromBit(catalogue.defaultFor(current));
        }
        if (!size.isValid()) {
            qCWarning(lcLibrary) << "VideoEncoding::calcBitRate: can't find default bit rates for quality"
                                 << qualityText << "for" << m_userName << "because doesn't have encoded frame size"
                                 << "; defaults to" << chosen.asDoubleMbit() << "Mb/s @25fps";
        }
    }

    // The defaults are meant for 25 fps and grow in step with the frame rate: 10 Mbit/s at
    // 30000/1001 counts as 30 / 25.0 * 10 = 12 Mbit/s. The 25.0 keeps the division from dropping
    // the fraction.
    const double result = rate.nearestWholeFps() / 25.0 * chosen.asDoubleMbit();
    if (result > 0) {
        setBitRate(BitRate::fromMbit(result));
        return true;
    }
    return false;
}

} // namespace Media
