#include "interchange/nle/PremiereProGuard.h"

#include "interchange/nle/NLE.h"

namespace NLE::FCP::InterchangeFormat {

namespace {

bool forPremiere(const FCPClipData &clip)
{
    return clip.isValid() && clip.forPremiere;
}

bool forPremiere(const FCPMultiClipData &multiClip)
{
    for (const FCPClipData &clip : multiClip.clips) {
        if (forPremiere(clip))
            return true;
    }
    return false;
}

bool forPremiere(const FCPSequenceData &sequence)
{
    return !sequence.clips.isEmpty() && sequence.forPremiere;
}

bool forPremiere(const FCPMultiClipSequenceData &sequence)
{
    return !sequence.multiClips.isEmpty() && sequence.forPremiere;
}

// The bin's own entries first, then its child bins, depth first.
bool forPremiere(const FCPBinData &bin)
{
    for (const FCPBinEntry &entry : bin.entries) {
        if (forPremiere(entry.clip) || forPremiere(entry.multiClip) || forPremiere(entry.sequence))
            return true;
    }
    for (const FCPBinData &child : bin.bins) {
        if (forPremiere(child))
            return true;
    }
    return false;
}

} // namespace

PremiereProGuard::PremiereProGuard(const FCPClipData &clip)
{
    activateIf(forPremiere(clip));
}

PremiereProGuard::PremiereProGuard(const FCPMultiClipData &multiClip)
{
    activateIf(forPremiere(multiClip));
}

PremiereProGuard::PremiereProGuard(const FCPSequenceData &sequence)
{
    activateIf(forPremiere(sequence));
}

PremiereProGuard::PremiereProGuard(const FCPBinData &bin)
{
    activateIf(forPremiere(bin));
}

PremiereProGuard::PremiereProGuard(const FCPMultiClipSequenceData &sequence)
{
    activateIf(forPremiere(sequence));
}

PremiereProGuard::~PremiereProGuard()
{
    if (m_savedVersion > 0)
        setPreferredVersion(m_savedVersion);
}

void PremiereProGuard::activateIf(bool forPremiere)
{
    if (!forPremiere || preferredVersion() != FCPX)
        return;
    m_savedVersion = preferredVersion();
    setPreferredVersion(FCP7);
}

} // namespace NLE::FCP::InterchangeFormat
