/*
 * Passes the arguments after the program name to runFaceTool.
 */
#include <iostream>

#include "app/facetool/facetool.h"

int main(int argc, char **argv) {
  return runFaceTool(std::vector<std::string>(argv + 1, argv + argc), facetoolPluginFolder(), std::cout,
                     std::cerr);
}
