/*
 * Installs the login dialog first, because run() cannot log in without one.
 */
#include "app/zuredi/Startup.h"

int main(int argc, char *argv[])
{
    Startup::setLoginDialog(Startup::runZurediLoginDialog);
    return Startup::run(argc, argv);
}
