#pragma once

#include "records/base/SystemData.h"

#include <QColor>

namespace Qorm {

enum TranscriptionSpeakerField { SpeakerId = 0, SpeakerName = 1, SpeakerDescription = 2, SpeakerColor = 3 };

// One speaker of a transcript. Setters mark on every call. toJSON writes only the marked fields
// when the flags are exactly 1.
class TranscriptionSpeakerData : public SystemData
{
public:
    bool isValid() const { return m_speakerId > 0; }

    int getSpeakerId() const { return m_speakerId; }
    void setSpeakerId(int id);
    QString getName() const { return m_name; }
    void setName(const QString &name);
    QString getDescription() const { return m_description; }
    void setDescription(const QString &description);
    QColor getColor() const { return m_color; }
    void setColor(const QColor &color);

    QVariant toJSON(int flags) const override;
    // False for an empty map, or a "name" that gives no text (JSON null, an array, an object).
    bool fromJSON(const QVariant &value) override;

    // The colour is not compared.
    bool operator==(const TranscriptionSpeakerData &other) const;
    bool operator!=(const TranscriptionSpeakerData &other) const { return !(*this == other); }

    // A non-empty map holding "name" and "speaker_id", whatever their values.
    static bool isValidJSONTranscriptSpeaker(const QVariant &value);

private:
    int m_speakerId = -1;
    QString m_name = QStringLiteral("");
    QString m_description = QStringLiteral("");
    QColor m_color;
};

} // namespace Qorm
