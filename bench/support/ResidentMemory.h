#pragma once

// The resident memory of this process, for benchmarks that count memory beside time.

#include <fstream>
#include <string>

#include <malloc.h>

namespace Bench {

// Hands freed heap back to the system, so that what earlier benchmarks left does not count,
// and starts the resident peak (VmHWM) again from what is resident.
inline void resetResidentPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; 0 when it is not there.
inline double statusMiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = key;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0;
}

} // namespace Bench
