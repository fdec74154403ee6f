#pragma once

#include <QList>

class AssetEntry;

// True when every entry holds a live clip; true for an empty list.
bool areAllClips(const QList<AssetEntry> &entries);
