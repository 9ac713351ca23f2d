#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The mesh warp of the face kit: a coarse grid of source positions over the image (an inverse mapping,
// x256 fixed point). Each output pixel takes its source position from the four nodes around it and its
// value from a bilinear sample of the source. The outermost ring of nodes lies one cell outside the image.

// A deformation as the caller describes it: kind 1 pushes by (dx, dy), any other kind is a circle.
struct BeautyDeformationSpec {
  std::int32_t kind;
  std::int32_t centreX;
  std::int32_t centreY;
  std::int32_t radius;
  std::int32_t dx;
  std::int32_t dy;
  std::int32_t strength;
  std::int32_t parameter;
};

struct BeautyDeformation {
  BeautyDeformationSpec spec;
  std::int32_t strengthPerRadius;
  std::int32_t radiusSquared;
  // Reach beyond the centre, x256.
  std::int32_t left, right, up, down;
  // Squared reach per quadrant.
  std::int32_t upLeft, upRight, rightDown, leftDown;
  std::int32_t id;
  BeautyDeformation *next;
  BeautyDeformation *previous;
};

struct BeautyWarp;

// Selector of update and remove: the last record, the first, or the record with that id (the last when
// none has it).
enum : std::int32_t { BeautyWarp_SelectLast = -2, BeautyWarp_SelectFirst = -1 };

// The operations of a warp, in slot order.
struct BeautyWarpOperations {
  void (*destroy)(BeautyWarp *warp);
  FaceEngineStatus (*addDeformation)(BeautyWarp *warp, const BeautyDeformationSpec *spec, std::int32_t *id);
  FaceEngineStatus (*updateDeformation)(BeautyWarp *warp, std::int32_t selector, const BeautyDeformationSpec *spec);
  FaceEngineStatus (*removeDeformation)(BeautyWarp *warp, std::int32_t selector, BeautyDeformationSpec *removed);
  FaceEngineStatus (*clearDeformations)(BeautyWarp *warp);
  FaceEngineStatus (*sourceBounds)(BeautyLibrary *library, BeautyWarp *warp, const std::int32_t *size,
                                   const BeautyRect *destination, BeautyRect *source);
  FaceEngineStatus (*applyThreaded)(BeautyLibrary *library, BeautyWarp *warp, BeautyImage *image,
                                    BeautyImage *second, void *reserved1, void *reserved2);
};

enum : std::int32_t { BeautyWarp_Bilinear = 1, BeautyWarp_CatmullRom = 2 };

struct BeautyWarp {
  const BeautyWarpOperations *operations;
  FaceAllocator *allocator;
  std::int32_t tableBits;
  std::uint32_t width, height;
  std::uint32_t cols, rows;
  std::int32_t meshValid;
  std::int32_t boundWidth, boundHeight;
  std::int32_t *meshX;
  std::int32_t *meshY;
  // Pixel to cell, Q20: cell = (x * columnScale) >> 20.
  std::int32_t columnScale, rowScale;
  // The cell size for the bound size, x256, which the rendering divides by exactly so that an
  // undisplaced mesh reproduces every pixel.
  std::int32_t cellWidth, cellHeight;
  // Catmull-Rom weights, x256.
  std::int32_t ta[256], tb[256], tc[256];
  // Never allocated here; freed on destroy when set.
  std::int32_t *optionalTables[3];
  BeautyDeformation *deformations;
  std::int32_t mode;
  std::int32_t nextId;
  // The rendering's strip buffer (its planes belong to the warp) and where its first pixel lies.
  BeautyImage workingCopy;
  std::int32_t workingX, workingY;
};

// A warp over a width x height image with cols x rows nodes (at least 4 each way: the cell size divides
// by the count less 3). Null without an allocator or memory.
BeautyWarp *Beauty_WarpCreate(FaceAllocator *allocator, std::uint32_t width, std::uint32_t height,
                              std::uint32_t cols, std::uint32_t rows);

// Slot 0: frees the warp with everything it holds.
void Beauty_WarpDestroy(BeautyWarp *warp);
// Slot 1: appends a deformation; its id goes to id when given. -4 for null arguments, -3 without memory.
FaceEngineStatus Beauty_WarpAddDeformation(BeautyWarp *warp, const BeautyDeformationSpec *spec, std::int32_t *id);
// Slot 2: rewrites the selected record's spec and derived fields. -4 for null arguments, 97 for an empty list.
FaceEngineStatus Beauty_WarpUpdateDeformation(BeautyWarp *warp, std::int32_t selector,
                                              const BeautyDeformationSpec *spec);
// Slot 3: unlinks and frees the selected record, its spec copied to removed when given. 97 for an empty list.
FaceEngineStatus Beauty_WarpRemoveDeformation(BeautyWarp *warp, std::int32_t selector,
                                              BeautyDeformationSpec *removed);
// Slot 4: frees every record.
FaceEngineStatus Beauty_WarpClearDeformations(BeautyWarp *warp);

// Fills the identity positions for a bound width x height image, displaces them by face slimming,
// extrapolates the outer ring and sets the pixel-to-cell scales. -3 when the displacement could not get
// its buffers (the mesh stays not valid).
FaceEngineStatus Beauty_WarpBuildMesh(BeautyLibrary *library, BeautyWarp *warp, std::int32_t boundWidth,
                                      std::int32_t boundHeight);
// The push deformations' reach grown by a cell in the direction they push, and the quadrant reaches.
void Beauty_WarpUpdateExtents(BeautyWarp *warp);
// Rebuilds the mesh and extents when they are stale or were built for another size; the build's status.
FaceEngineStatus Beauty_WarpEnsureMesh(BeautyLibrary *library, BeautyWarp *warp, std::int32_t boundWidth,
                           std::int32_t boundHeight);

// Cell width and height of the mesh, x256 (0 for an image one pixel wide or high).
std::int32_t Beauty_WarpCellWidth(const BeautyWarp *warp);
std::int32_t Beauty_WarpCellHeight(const BeautyWarp *warp);
