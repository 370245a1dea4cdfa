/*
 * Hands the command line to runCli and returns its exit code.
 */
#include "app/Cli.h"

int main(int argc, char** argv) { return dt::runCli(argc, argv); }
