/*
 * Program entry: hands over to `run` and exits with 0 if it returns.
 */
#include "lib/run.h"

int main() { velatrix::run(); }
