/*
 * Opens the default device and a context when constructed, takes them down when destroyed, and
 * makes players in between. A caller gets a NullAudioPlayer when there is no device or when the
 * OpenAL player's init() fails, so it need not handle the difference.
 */
#include "playback/audio/OpenAlSystem.h"
#include "LibraryLogging.h"

#include "playback/audio/OpenAlCalls.h"
#include "playback/audio/OpenAlPlayer.h"

#include <QDebug>

OpenAlSystem::OpenAlSystem()
{
    OpenAlCalls &al = OpenAlCalls::instance();
    m_device = al.openDevice(nullptr);
    if (!m_device) {
        qCWarning(lcLibrary) << "OpenAlSystem: failed to open device";
        return;
    }
    m_context = al.createContext(m_device, nullptr);
    al.makeContextCurrent(m_context);
}

OpenAlSystem::~OpenAlSystem()
{
    OpenAlCalls &al = OpenAlCalls::instance();
    if (m_context) {
        // OpenAL does not destroy a context that is current, so it is released first. The device
        // comes last, since it cannot be closed while it has contexts.
        al.makeContextCurrent(nullptr);
        al.destroyContext(m_context);
    }
    if (m_device)
        al.closeDevice(m_device);
}

AudioPlayer *OpenAlSystem::createPlayer(const Media::AudioSpec &spec)
{
    // Without a device every OpenAL call fails: a player would log its whole buffer pool's
    // retries at every Play, and end silent all the same.
    if (!m_device) {
        if (const int count = m_silentWarning.occurred())
            qCWarning(lcLibrary) << "OpenAlSystem: no device, playing without sound" << RepeatCount {count};
        auto *silent = new NullAudioPlayer;
        silent->init();
        return silent;
    }
    auto *player = new OpenAlPlayer(spec);
    // Fails for a null specification, for one without channels, or when OpenAL grants no sources.
    if (player->init())
        return player;
    delete player;
    auto *silent = new NullAudioPlayer;
    silent->init();
    return silent;
}
