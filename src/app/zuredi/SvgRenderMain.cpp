// zuredi-svg-render: draws one SVG from outside under hard limits, for the program beside it
// (util/images/SvgChild.h).
#include "util/images/SvgChild.h"

int main(int argc, char **argv)
{
    return SvgChild::childMain(argc, argv);
}

// Under AddressSanitizer the child's resident memory is watched: memory it frees is handed back
// soon rather than held in quarantine for the tool's checks (it still checks what it holds).
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=8:allocator_release_to_os_interval_ms=0";
}
