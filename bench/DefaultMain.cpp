/*
 * Hands the command line to RatioMain and returns its status.
 */
#include "bench/RatioMain.h"

int main(int argc, char** argv) {
    return qzbench::RatioMain(argc, argv);
}
