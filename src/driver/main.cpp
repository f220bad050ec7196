// Program entry: reads the command line, picks the machine, runs the demo.
#include "driver/demo.h"

int main() { return driver::runDemo(); }
