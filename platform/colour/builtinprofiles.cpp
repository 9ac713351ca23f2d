/*
 * Builds RGB profiles with LittleCMS from a white point, primaries and a gamma, and turns them
 * into ICC bytes. The open functions return a handle that the caller must close, or null on
 * failure. The make functions pass such a handle straight to serialise, which closes it.
 */
#include "platform/colour/builtinprofiles.h"

#include "platform/colour/lcmsprofiles.h"

namespace {

cmsHPROFILE openGammaProfile(const cmsCIExyY &white, const cmsCIExyYTRIPLE &primaries, double gamma,
                             const char *description) {
  cmsToneCurve *curve = cmsBuildGamma(nullptr, gamma);
  if (!curve)
    return nullptr;
  // All three channels share one curve; the profile keeps its own copy, so it is freed once, right
  // after creation.
  cmsToneCurve *curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  if (!profile)
    return nullptr;
  cmsMLU *text = cmsMLUalloc(nullptr, 1);
  // A failed description does not fail the profile, which is still returned.
  if (text && cmsMLUsetASCII(text, "en", "US", description))
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
  cmsMLU *copyright = cmsMLUalloc(nullptr, 1);
  if (copyright && cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely"))
    cmsWriteTag(profile, cmsSigCopyrightTag, copyright);
  cmsMLUfree(copyright);
  // Version 2 profiles are understood by every reader of embedded profiles; their media white is the
  // colour space's own white (the chromatic adaptation tag keeps the way to D50).
  cmsSetProfileVersion(profile, 2.4);
  cmsCIEXYZ whiteXyz;
  cmsxyY2XYZ(&whiteXyz, &white);
  // Replaces the D50 media white that cmsCreateRGBProfile has written.
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, &whiteXyz);
  return profile;
}

// Takes over the handle and closes it whether or not saving works; a null handle gives empty
// bytes.
ProfileBytes serialise(cmsHPROFILE profile) {
  ProfileBytes bytes;
  if (!profile)
    return bytes;
  cmsUInt32Number size = 0;
  // With no buffer the call only reports the size needed; the second call fills the block.
  if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    bytes.data.resize(size);
    if (!cmsSaveProfileToMem(profile, bytes.data.data(), &size))
      bytes.clear();
  }
  cmsCloseProfile(profile);
  return bytes;
}

} // namespace

cmsHPROFILE openAdobeRgbProfile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  // 563 / 256 is 2.19921875, a value that ICC's 8.8 fixed-point gamma holds exactly.
  return openGammaProfile(d65, primaries, 563.0 / 256.0, "Adobe RGB (1998) compatible");
}

cmsHPROFILE openProPhotoProfile() {
  const cmsCIExyY d50 = {0.3457, 0.3585, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
  return openGammaProfile(d50, primaries, 1.8, "ProPhoto RGB");
}

cmsHPROFILE openColourProfile(const ColourProfileRef &ref) {
  switch (ref.kind) {
  case ColourProfileRef::Kind::Srgb:
    return cmsCreate_sRGBProfile();
  case ColourProfileRef::Kind::AdobeRgb:
    return openAdobeRgbProfile();
  case ColourProfileRef::Kind::Bytes:
    if (ref.bytes.empty())
      return nullptr;
    // LittleCMS copies the block when it opens it for reading, so the handle does not depend on
    // ref.bytes afterwards.
    return cmsOpenProfileFromMem(ref.bytes.data.data(), ref.bytes.length());
  }
  // Reached only by a kind outside the cases above.
  return nullptr;
}

ProfileBytes makeSrgbProfile() {
  return serialise(cmsCreate_sRGBProfile());
}
ProfileBytes makeAdobeRgbProfile() {
  return serialise(openAdobeRgbProfile());
}
ProfileBytes makeProPhotoProfile() {
  return serialise(openProPhotoProfile());
}
