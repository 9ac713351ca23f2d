#pragma once

#include <cstdint>

// Makes OpenCV's eye cascade the detector's eye search for this process.
void FaceEyeCascade_Install();

// The programs reach the search through a module of the plug-in folder, so that a program start that
// corrects nothing (a host's forwarding start) does not load OpenCV. The module exports the search, of
// type FaceDetectorEyeSearch, under this name.
constexpr const char *kFaceEyesModuleFile = "faceeyes.so";
constexpr const char *kFaceEyesSearchEntry = "FaceEyes_Search";

// Raw eye windows (x, y, side) of OpenCV's eye cascade in a grey crop, at most capacity of them.
std::int32_t FaceEyeCascade_Search(const std::uint8_t *crop, std::int32_t width, std::int32_t height,
                                   std::int32_t *hits, std::int32_t capacity);
