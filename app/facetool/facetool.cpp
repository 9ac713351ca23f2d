/*
 * Runs the vtlfaces command line: it checks the arguments and the path, has findPhotoFaces fill a
 * report, and prints that as JSON. The result is written after every check has passed, so a failed
 * run leaves out empty and puts one line on err. The return value is the exit code: 0 for success
 * or help, 1 for a photo that is missing or unreadable, 2 for wrong arguments.
 */
#include "app/facetool/facetool.h"

#include <filesystem>
#include <system_error>

#include "app/facetool/facereportjson.h"
#include "app/facetool/photofaces.h"

namespace {

const char *const kUsage =
    "Usage: vtlfaces [--analysis] PHOTO\n"
    "Finds the faces of PHOTO as the programs do and prints one JSON object on standard output:\n"
    "  {\"width\":W,\"height\":H,\"faces\":[{\"box\":[x,y,w,h],\"eyes\":[[x,y],[x,y]],\n"
    "   \"landmarks\":[[x,y], ...],\"category\":C}]}\n"
    "in pixels of the photo as it is shown (its EXIF orientation applied). The landmarks are the 62\n"
    "points of the landmark locator in its order; a face without them has an empty list.\n"
    "With --analysis each face also has \"analysis\": what the engine's face analysis kept of it:\n"
    "  {\"features\":BITS,\"innerLips\":[6 points],\"mouthOpening\":PIXELS,\n"
    "   \"mouth\":{\"corners\",\"upperLip\",\"mouthLine\",\"lowerLip\"},\"irises\":[{\"centre\",\"radius\"}],\n"
    "   \"eyelids\":[{\"upper\",\"lower\"}],\"catchlights\":[{\"box\",\"point\"}],\"cheeks\":[box, box],\n"
    "   \"faceShape\":{\"sideLeft\",\"sideRight\",\"sides\",\"headBox\"}}\n"
    "with null or [] for what it did not find, in the same pixels.\n"
    "The photo is read with the platform's reader and its faces go through the platform's face adapter.\n"
    "A missing or unreadable photo gives one line on standard error and exit code 1.\n";

} // namespace

int runFaceTool(const std::vector<std::string> &arguments, const std::string &pluginFolder, std::ostream &out,
                std::ostream &err) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  // The option counts just in first place: "PHOTO --analysis" leaves first at 0 with two arguments
  // and ends with code 2.
  const bool withAnalysis = !arguments.empty() && arguments[0] == "--analysis";
  const std::size_t first = withAnalysis ? 1 : 0;
  // A name starting with a dash is taken for an option, so such a photo has to be given as
  // "./-name". An empty argument is tested before its first character is read and fails at the
  // file check below.
  if (arguments.size() != first + 1 || (!arguments[first].empty() && arguments[first][0] == '-')) {
    err << "vtlfaces: expects one photo (vtlfaces --help says more)\n";
    return 2;
  }
  const std::string &path = arguments[first];
  std::error_code error;
  // The error_code overload reports failure as false instead of throwing; a folder also ends here.
  if (!std::filesystem::is_regular_file(path, error)) {
    err << "vtlfaces: " << path << ": no such file\n";
    return 1;
  }
  FaceReport report;
  std::string why;
  if (!findPhotoFaces(path, pluginFolder, withAnalysis, report, why)) {
    err << "vtlfaces: " << path << ": cannot be read: " << why << "\n";
    return 1;
  }
  out << faceReportText(report) << "\n";
  return 0;
}

std::string facetoolPluginFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable /proc link the folder is taken relative to the working directory.
  if (error)
    return "VTPlugin";
  return (program.parent_path() / "VTPlugin").string();
}
