/*
 * Hands the process arguments to vanteloMain and returns its exit code.
 */
#include "app/program/vantelomain.h"

int main(int argc, char **argv) {
  return vanteloMain(argc, argv);
}
