#pragma once

namespace Media {

// Puts the R3D decoder into its row of the decoder selection.
void registerR3dDecoder();

} // namespace Media
