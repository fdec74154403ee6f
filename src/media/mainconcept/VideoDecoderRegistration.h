#pragma once

namespace Media {

// Puts the codec-kit video decoders (H.264, AVC-Intra and XAVC, MPEG-1 and MPEG-2, JPEG 2000,
// Motion-JPEG, DV) into their rows of the decoder selection.
void registerMainConceptVideoDecoders();

} // namespace Media
