#include "hostedition/hosteditionmain.h"

int main(int argc, char **argv) {
  return hostEditionMain(argc, argv);
}
