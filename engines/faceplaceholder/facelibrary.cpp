// The face-detection library exists so that the platform can load and count it; the engine's own
// face list comes from the correction engine. It reports only its interface version.

#define VTL_EXPORT extern "C" __attribute__((visibility("default")))

VTL_EXPORT int FaceLibraryVersion() { return 1; }
