#include "app/zuredi/Startup.h"

int main(int argc, char *argv[])
{
    return Startup::run(argc, argv);
}
