#pragma once

// Fills the importer table of SidecarReaders.h with the format importers this library builds:
// FCP 7, CatDV and EVS clips, SportsCode log entries. The start-up calls it once, beside the
// log readers; calling it again sets the same importers.
namespace AssetIO {

void registerSidecarReaders();

} // namespace AssetIO
