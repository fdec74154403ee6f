#pragma once

#include <QString>

namespace Metadata {
class JSONClient;
}

namespace Qorm {
class AssetData;
class CaptureData;
class ClipData;
class ClipMetaData;
class FileLocationData;
class ImageEssenceData;
} // namespace Qorm

// The one door to the metadata service: one process-wide client, created on first use and
// kept until the process exits, whose credentials the login sets. The client is shared by
// the GUI and background threads; its credentials and switches may change while they call it.
class QormAPI
{
public:
    QormAPI() = delete;

    // Warns on every call while no user name has been set; the client is returned anyway.
    static Metadata::JSONClient *client();
    // Without the user-name check.
    static Metadata::JSONClient *client_();

    // Tests point the facade at a client of their own (null restores the process-wide one).
    // The client must outlive every caller that may still use it.
    static void setClientForTesting(Metadata::JSONClient *client);

    static void setUser(const QString &user, const QString &password);
    // Seconds.
    static void setTimeout(int seconds);
    static int timeout();
    static void enableLogging(bool enabled);
    static bool checkConnection();
    static void enableChecks();

    // Forwarders to the process-wide client.
    static Qorm::ClipData getClip(int id);
    static Qorm::ImageEssenceData getImage(int id);
    static Qorm::FileLocationData getFile(int id);
    static bool updateAssetData(Qorm::AssetData &asset);
    static bool updateClipMetaData(Qorm::ClipMetaData &metaData);
    static bool updateCaptureData(Qorm::CaptureData &capture);
    static void disabledChecks();
};
