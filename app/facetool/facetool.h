#pragma once

#include <ostream>
#include <string>
#include <vector>

// The command line of vtlfaces: "vtlfaces [--analysis] PHOTO" prints the photo's faces (with
// --analysis also each face's analysis) as one JSON object on out;
// "--help" prints the usage. A missing or unreadable photo gives one line on err and 1. The plug-in
// folder is the one beside the program.
int runFaceTool(const std::vector<std::string> &arguments, const std::string &pluginFolder, std::ostream &out,
                std::ostream &err);

// The plug-in folder beside the running program.
std::string facetoolPluginFolder();
