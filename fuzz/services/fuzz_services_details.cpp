// Reads fuzzed bytes as service connection details, in the admin service's JSON form (first
// byte even) or in the stream form of remote calls (odd). Whatever was read writes a form that
// reads back to the same form, and the debug form never shows a password.
#include "FuzzSupport.h"
#include "services/records/ServiceDetails.h"
#include "util/json/JSON.h"

#include <QDataStream>
#include <QDebug>

#include <cstdint>

namespace {

void checkDebugForm(ServiceDetails details)
{
    details.password = QStringLiteral("fuzz-secret-\u00e9");
    QString text;
    QDebug(&text) << details;
    check(!text.contains(details.password));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = fuzzBytes(data, size, 1);
    ServiceDetails details;
    if (data[0] % 2 == 0) {
        if (!details.fromJSON(JSON::JSONToVariant(rest)))
            return 0;
        const QByteArray written = JSON::VariantToJSON(details.toJSON());
        ServiceDetails again;
        again.fromJSON(JSON::JSONToVariant(written));
        const QByteArray rewritten = JSON::VariantToJSON(again.toJSON());
        ServiceDetails third;
        third.fromJSON(JSON::JSONToVariant(rewritten));
        check(JSON::VariantToJSON(third.toJSON()) == rewritten);
    } else {
        QDataStream in(rest);
        in.setVersion(QDataStream::Qt_5_15);
        in >> details;
        if (in.status() != QDataStream::Ok)
            return 0;
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_5_15);
            out << details;
        }
        ServiceDetails again;
        QDataStream back(bytes);
        back.setVersion(QDataStream::Qt_5_15);
        back >> again;
        check(back.status() == QDataStream::Ok && again == details);
    }
    checkDebugForm(details);
    return 0;
}
