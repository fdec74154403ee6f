#pragma once

#include <QString>

// How the proxy download names its local files and where it may write them. Names come partly
// from the server (clip and proxy file names), so every one is made a plain file name before it
// is joined to the chosen folder, and nothing is written outside that folder.
namespace ProxyDownload {

struct NameOptions
{
    bool useOriginalName = false;
    bool movExtension = false;
    bool upperCaseExtension = false;
};

// "mp4" or "mov", upper-cased when asked.
QString extension(const NameOptions &options);
// A name from outside as one plain file name: without "/", "\\", NUL and other control
// characters, and without leading dots; empty when nothing is left.
QString plainFileName(const QString &name);
// The local file name of a clip: its proxy file name with the suffix after the last dot replaced
// by the extension ("Use Original Name"), or its name, ".", the extension ("Use Clip Name");
// plain, and empty when nothing usable is left.
QString localFileName(const QString &clipName, const QString &proxyFileName, const NameOptions &options);

struct Target
{
    // The free file path inside the folder; empty when refused.
    QString path;
    // Why it was refused, for the row's State; empty when it was not.
    QString error;
};

// The path a download of the file name writes in the folder the user gave: the folder must be
// given and absolute (a relative or empty text would start somewhere the user did not choose);
// the folder alone is created when it is missing, never a folder above it; the name is made
// plain and, when taken, numbered past the highest number used (name-N.ext); the result lies
// inside the folder.
Target downloadTarget(const QString &folderText, const QString &fileName);

} // namespace ProxyDownload
