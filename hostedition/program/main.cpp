/*
 * Passes the arguments to startHostEdition and returns its result as exit code.
 */
#include "hostedition/start/programstart.h"

int main(int argc, char **argv) {
  return startHostEdition(argc, argv);
}
