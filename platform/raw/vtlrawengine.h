#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/api/ravliskrecords.h"
#include "platform/base/imagedescriptor.h"
#include "platform/io/exiftagrecord.h"
#include "platform/params/vtlrawparams.h"

// Loads the RAW library once at start-up: its path, the support folder and the RAW engine folder, all
// UTF-8. Null (with a line on standard output) when the library is missing or refuses to start.
extern "C" void *VTLPlatform_LoadRawLibrary(const char *libraryPath, const char *supportFolder,
                                            const char *rawEngineFolder, void *callbackContext);
// Terminates and unloads the library; a null handle is ignored.
extern "C" void VTLPlatform_UnloadRawLibrary(void *module);
// Appends the camera's make and model and the lens name of a RAW file to the two strings; false when
// the library does not take the file.
bool VTLPlatform_GetRawCameraInfo(const char *pathUtf8, std::string &makeAndModel, std::string &lens,
                                  void *module);

// The process's RAW library from the plug-in folder, loaded on first use and kept until
// releaseProcessRawLibrary; the host-launched edition passes hostEdition and always gets null.
void *processRawLibrary(const std::string &pluginFolder, bool hostEdition = false);
void releaseProcessRawLibrary();

// Development kinds.
enum : int { kRawDevelopThumbnail = 0, kRawDevelopPreview = 1, kRawDevelopFinal = 2 };

// One RAW file bound to the RAW library: opened by initWithFile, closed on destruction. Every entry
// point is looked up at the moment of its call; a missing one skips its step. Used by one thread at a
// time.
class VTLRawEngine {
public:
  explicit VTLRawEngine(void *module = nullptr);
  ~VTLRawEngine();
  VTLRawEngine(const VTLRawEngine &) = delete;
  VTLRawEngine &operator=(const VTLRawEngine &) = delete;

  bool initWithFile(const std::string &pathUtf8);
  bool isOpen() const { return m_file != 0; }

  int exifCount() const;
  int finalWidth() const;
  int finalHeight() const;
  int imageWidth() const;
  int imageHeight() const;

  // "make model"; false without lens information.
  bool cameraModel(std::string &out) const;
  // Either pointer may be null; both texts empty without lens information. False without a file.
  bool cameraAndLens(std::string *makeAndModel, std::string *lens) const;
  bool isoAndOrientation(int &iso, std::uint8_t &noFlash, int &orientation) const;
  bool exifTag(exifTagRecord &out, int index) const;

  void thumbnailSettings(VTLRAWParams &out) const;
  void effectiveSettings(VTLRAWParams &out, const VTLRAWParams &caller) const;
  // Develops into out (red, green, blue; rows not padded). Its block is a new[] byte array owned by
  // the caller, reused when large enough. The file's white balance is written back into caller.
  bool develop(int kind, int thumbnailSize, ImageDescriptor &out, VTLRAWParams &caller);

private:
  template <typename Entry> Entry entry(const char *name) const;
  void readExifItems() const;
  void releaseExifItems();

  void *m_module = nullptr;
  RavliskFile m_file = 0;
  bool m_hasLensInfo = false;
  std::string m_make;
  std::string m_model;
  std::string m_lens;
  mutable std::vector<rawExifItem> m_items;
  mutable int m_exifCount = 0;
  mutable bool m_itemsRead = false;
};

// Frees the block of a descriptor filled by VTLRawEngine::develop.
void releaseRawImage(ImageDescriptor &image);

// A thumbnail of a RAW file: 8-bit red-green-blue, developed as a thumbnail up to size 500 and as a
// preview above, with the default settings and no lens correction. orientation receives the EXIF
// orientation still to apply. False when the library does not take or cannot develop the file.
bool loadRawThumbnail(const std::string &pathUtf8, int size, void *module, ImageDescriptor &out,
                      int &orientation);
