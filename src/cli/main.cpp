/*
 * Passes the command line to runMain, whose result becomes the exit status.
 */
#include "cli/driver.h"

int main(int argc, char** argv) {
    return runMain(argc, argv);
}
