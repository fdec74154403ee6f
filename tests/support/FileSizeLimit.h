#pragma once

// A file-size limit of the test's own process (RLIMIT_FSIZE, as "ulimit -f" sets it) while the
// object lives: a write past it fails (EFBIG, SIGXFSZ ignored meanwhile) as on a full disk. Only
// the soft limit moves, so that the old one comes back; it binds root too.

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        if (!m_set)
            return;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = std::min(bytes, m_saved.rlim_max);
        m_set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        if (m_signal != SIG_ERR)
            std::signal(SIGXFSZ, m_signal);
    }

    bool set() const { return m_set; }

private:
    rlimit m_saved {};
    bool m_set = false;
    void (*m_signal)(int) = SIG_ERR;
};
