#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/photo24.h"

namespace benchsupport {

// The main of a whole-file benchmark: `run` once for each grain photo, named `prefix/<photo>`, each
// photo with its own grain seed (its place in the list, from 1).
inline int runOnGrainPhotos(int argc, char **argv, const std::string &prefix,
                            const std::function<void(benchmark::State &, const GrainPhoto &, unsigned)> &run) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  const std::vector<GrainPhoto> photos = grainPhotos();
  if (photos.empty())
    std::fprintf(stderr, "no plasma or mate photographs (plasma-workspace-wallpapers, mate-backgrounds)\n");
  for (std::size_t i = 0; i < photos.size(); ++i)
    benchmark::RegisterBenchmark((prefix + "/" + photos[i].name).c_str(),
                                 [run, photo = photos[i], i](benchmark::State &state) {
                                   run(state, photo, static_cast<unsigned>(i + 1));
                                 })
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace benchsupport
