// A restore folder typed or pasted into the restore page, turned into the location a restore
// job stores for each kind of target space, with fuzzed user, share and computer names: the
// typed text, the user, the share and the computer (UTF-8, any bytes, each ended by a backslash
// and another byte), then the space's folder structure. Whatever they hold, the stored location
// has no control character and no "." or ".." folder, begins with the space's prefix, and the
// text shown for it tidies to itself.
#include "FuzzSupport.h"

#include "records/mediaspaces/MediaSpaceData.h"
#include "records/mediaspaces/VelmorantCredentials.h"
#include "ui/restore/RestoreLocations.h"

#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(512)));
    const auto part = [&parts](int i) { return parts.at(i); };
    Qorm::MediaSpaceData space;
    space.setSpaceStructureType(Qorm::MediaSpaceData::MediaSpaceStructureType(input.ConsumeIntegralInRange(0, 5)));
    Qorm::VelmorantCredentials credentials;
    credentials.smbShare = part(2);
    space.setVelmorantCredentials(credentials);
    const Keb::Locations::Names names {part(1), Keb::Locations::computerName(part(3))};

    for (const int choice : {Keb::Locations::ChoiceOther, Keb::Locations::ChoiceMxf}) {
        const QString stored = Keb::Locations::restoreLocation(choice, part(0), space, names);
        for (const QChar c : stored)
            check(c.category() != QChar::Other_Control);
        if (choice == Keb::Locations::ChoiceOther) {
            check(stored.startsWith(Keb::Locations::prefixForSpace(space, names)));
            const QString shown = Keb::Locations::stripPrefixForSpaceType(stored, space, names);
            for (const QString &segment : shown.split(QLatin1Char('/')))
                check(segment != QLatin1String(".") && segment != QLatin1String(".."));
            check(Keb::Locations::tidyUserLocationForSpace(shown, space) == shown);
        }
    }
    return 0;
}
