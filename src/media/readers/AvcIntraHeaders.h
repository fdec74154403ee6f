#pragma once

// The compiled-in resource of stored AVC-Intra parameter-set headers, read as
// ":/avc-intra-headers/<class>-<raster><rate>.bin" (for instance "100-1080i25.bin"): 512 bytes
// each, an access unit delimiter at 0, the sequence parameter set at 6 and the picture
// parameter set at 256. It is registered at program start; the AVC-Intra decoder registers it
// again on construction, which is harmless. Both answer 1.
int qInitResources_media_reader_avc_intra_headers();
int qCleanupResources_media_reader_avc_intra_headers();
