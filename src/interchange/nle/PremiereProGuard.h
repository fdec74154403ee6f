#pragma once

#include "interchange/nle/FCPData.h"

namespace NLE::FCP::InterchangeFormat {

// Held while a file for Premiere Pro is written: Premiere Pro reads FCP 7 XML, so while the
// preferred FCP version is 10 it is 7 for the guard's life, and 10 again after.
class PremiereProGuard
{
public:
    explicit PremiereProGuard(const FCPClipData &clip);
    explicit PremiereProGuard(const FCPMultiClipData &multiClip);
    explicit PremiereProGuard(const FCPSequenceData &sequence);
    explicit PremiereProGuard(const FCPBinData &bin);
    explicit PremiereProGuard(const FCPMultiClipSequenceData &sequence);
    ~PremiereProGuard();

    PremiereProGuard(const PremiereProGuard &) = delete;
    PremiereProGuard &operator=(const PremiereProGuard &) = delete;

private:
    void activateIf(bool forPremiere);

    // The version to set back; -1 when nothing was changed.
    int m_savedVersion = -1;
};

} // namespace NLE::FCP::InterchangeFormat
