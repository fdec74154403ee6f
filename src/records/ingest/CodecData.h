#pragma once

#include "util/core/Maybe.h"

#include <QString>
#include <QVariant>

namespace Qorm {

// A codec and a container, with an enabled flag that may be left unsaid, as the admin and
// ingest services exchange them. No change tracking.
class CodecData
{
public:
    CodecData() = default;
    CodecData(const QString &codec, const QString &container);
    CodecData(const QString &codec, const QString &container, const bool &enabled);

    QString codec() const { return m_codec; }
    void setCodec(const QString &codec) { m_codec = codec; }
    QString container() const { return m_container; }
    void setContainer(const QString &container) { m_container = container; }
    Maybe<bool> enabled() const { return m_enabled; }
    void setEnabled(const bool &enabled) { m_enabled.set(enabled); }

    // Codec and container both assigned (an empty text counts, a null one does not).
    bool isValid() const { return !m_codec.isNull() && !m_container.isNull(); }
    // By codec and container only.
    bool operator==(const CodecData &other) const
    {
        return m_codec == other.m_codec && m_container == other.m_container;
    }
    bool operator!=(const CodecData &other) const { return !(*this == other); }

    QVariant toJSON() const;
    // False for null, or without "codec" ("missing codec parameter") or "container" ("Missing
    // container parameter") in error; a codec read before the failure stays.
    bool fromJSON(const QVariant &value, QString &error);

private:
    QString m_codec;
    QString m_container;
    Maybe<bool> m_enabled;
};

} // namespace Qorm
