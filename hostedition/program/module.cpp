#include "hostedition/hosteditionmain.h"

// The entry the program's start looks up once it needs more than the hand-over of photos.
extern "C" __attribute__((visibility("default"))) int vtlHostEditionMain(int argc, char **argv) {
  return hostEditionMain(argc, argv);
}
