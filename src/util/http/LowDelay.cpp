/*
 * Finds the process's own sockets by listing /proc/self/fd and sets an option on those connected
 * to a given port. A descriptor that fails a test along the way is skipped, so one closed in the
 * meantime does not end the scan.
 */
#include "util/http/LowDelay.h"
#include "LibraryLogging.h"

#include <QByteArray>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace Http {

namespace {

// From the descriptor's link ("socket:[inode]"), without touching the descriptor: the other
// descriptors belong to other threads, which may be closing them meanwhile.
bool isSocket(int directory, const char *name)
{
    // readlinkat cuts the target to the buffer and adds no terminating zero, so only the length
    // and the first 7 bytes are used.
    char target[32];
    const ssize_t length = readlinkat(directory, name, target, sizeof(target));
    return length > 7 && std::memcmp(target, "socket:", 7) == 0;
}

} // namespace

int setLowDelayTowards(quint16 peerPort)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return 0;
    int changed = 0;
    while (const dirent *entry = readdir(dir)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        // "." and ".." are no numbers, and the listing's own descriptor is left out.
        if (!ok || fd == dirfd(dir) || !isSocket(dirfd(dir), entry->d_name))
            continue;
        sockaddr_storage peer {};
        socklen_t length = sizeof(peer);
        // Listening and unconnected sockets have no peer and drop out here.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
            continue;
        quint16 port = 0;
        if (peer.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<const sockaddr_in *>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_port);
        int type = 0;
        socklen_t typeSize = sizeof(type);
        // The type test keeps out UDP sockets connected to the same port number.
        if (port != peerPort || getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM)
            continue;
        int value = 0;
        socklen_t size = sizeof(value);
        if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) != 0 || value != 0)
            continue;
        const int on = 1;
        if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0)
            ++changed;
        else
            qCDebug(lcLibrary) << "TCP_NODELAY refused on socket" << fd;
    }
    closedir(dir);
    return changed;
}

} // namespace Http
