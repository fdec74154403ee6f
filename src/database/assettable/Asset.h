#pragma once

// The rows of velmorant.assets that every catalogued item owns: the lookup of a clip's asset and
// the raising of an asset's revision, which the capture reads need below the rest of the asset
// table (database/assets/Asset.h). Every statement runs on the calling thread's database
// connection.
namespace SQL::Asset {

// The asset id of the clip; -1 when none.
int idForClip(int clipId);

// Raises the asset's revision by one (a missing, NULL or non-positive revision becomes 1) and
// sets its last_modified to the current UTC time. The new revision; -1 for an id of 0 or less,
// an asset that has no row or a failed write. One statement adds the one in the server, so
// writers raising the same asset at once each count.
int updateRevision(int assetId);

} // namespace SQL::Asset
