/*
 * Passes the command line to run_program and returns its result as the process's exit status.
 */
#include "shell/program.h"

int main(int argc, char *argv[])
{
    return run_program(argc, argv);
}
