#pragma once

namespace Media {

// Puts the DNx decoder into the decoder selection's row of DNxHD, DNxHDx and DNxHR.
void registerDnxDecoder();

} // namespace Media
