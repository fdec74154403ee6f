// Reads fuzzed bytes as the data-stream form of a field or of the applications and features a
// user may use, picked by the first byte: the value alone, or inside a variant as queued
// signals and remote calls carry it. Any integer reads; a value that is no member names itself
// as none or unknown, and what was read writes the same bytes again.
#include "FuzzSupport.h"
#include "database/core/Field.h"
#include "records/users/AppsAndFeatures.h"
#include "util/core/CheckedVariant.h"

#include <QDebug>
#include <QVariant>

#include <cstdint>

namespace {

template<typename T>
void debugText(const T &value)
{
    QString text;
    QDebug(&text) << value;
}

// A variant as the program reads one from outside: walked first, so that no count is trusted.
bool readVariant(const QByteArray &bytes, QVariant &value)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    return Util::readWalkedVariant(in, value) && in.status() == QDataStream::Ok;
}

// A value read alone, or in a variant, writes back to the bytes that carried it.
template<typename T>
bool roundTrip(const QByteArray &bytes, bool inVariant, T &value)
{
    if (!inVariant) {
        if (!readStream(bytes, value))
            return false;
        T again {};
        check(readStream(streamed(value), again) && again == value);
        return true;
    }
    QVariant variant;
    if (!readVariant(bytes, variant) || variant.userType() != qMetaTypeId<T>())
        return false;
    value = variant.value<T>();
    QVariant again;
    check(readVariant(streamed(variant), again) && again.value<T>() == value);
    return true;
}

void useField(Qorm::Field field)
{
    const QVariant variant = QVariant::fromValue(field);
    debugText(variant);
    check(variant.value<Qorm::Field>() == field);
}

void useApp(Qorm::App app)
{
    debugText(app);
    const QString name = Qorm::appToInternalName(app);
    const QString user = Qorm::appUserName(app);
    const bool member = Qorm::buildAppMap().contains(app);
    check(member || (name == QLatin1String("unknown") && user == QLatin1String("unknown")));
    if (member)
        check(Qorm::internalNameToApp(name) == app);
}

void useApps(Qorm::Apps apps)
{
    debugText(apps);
    const QStringList names = Qorm::appsToInternalNames(apps);
    const Qorm::Apps again = Qorm::appsFromInternalNames(names);
    // The names read back to a set within the one read.
    check((again & ~apps) == Qorm::Apps());
    for (Qorm::App app : Qorm::decomposeApps(apps))
        check((apps & app) == Qorm::Apps(app));
}

void useFeature(Qorm::Feature feature)
{
    debugText(feature);
    const QString name = Qorm::featureToName(feature);
    const bool member = Qorm::getFeaturesMap().contains(feature);
    check(member || Qorm::featureToString(feature).isEmpty());
    if (member && !name.isEmpty())
        check(Qorm::featureFromName(name) == feature);
}

void useFeatures(Qorm::Features features)
{
    debugText(features);
    const Qorm::Features again = Qorm::featuresFromNames(Qorm::featuresToNames(features));
    check((again & ~features) == Qorm::Features());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const bool inVariant = data[0] & 0x80;
    switch (data[0] % 5) {
    case 0: {
        Qorm::Field value = Qorm::FieldNone;
        if (roundTrip(bytes, inVariant, value))
            useField(value);
        break;
    }
    case 1: {
        Qorm::App value = Qorm::AppNone;
        if (roundTrip(bytes, inVariant, value))
            useApp(value);
        break;
    }
    case 2: {
        Qorm::Apps value;
        if (roundTrip(bytes, inVariant, value))
            useApps(value);
        break;
    }
    case 3: {
        Qorm::Feature value = Qorm::FeatureNone;
        if (roundTrip(bytes, inVariant, value))
            useFeature(value);
        break;
    }
    default: {
        Qorm::Features value;
        if (roundTrip(bytes, inVariant, value))
            useFeatures(value);
        break;
    }
    }
    return 0;
}
