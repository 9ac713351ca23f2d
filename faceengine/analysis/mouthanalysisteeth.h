#pragma once

#include <cstdint>

// Teeth on the upright mouth grid (w x h luma and Cr samples, rows of w bytes), judged against the lips
// by luma and chroma together.

// Puts the mouth lines of columns from..to on the teeth between the lips. The lips' colour is that of
// the reddest three tenths inside the outer contour (outerTop..outerBottom per column); in each column
// the teeth are the longest run of rows strictly between upper and lower, inside the contour, that are
// brighter than the lips or clearly less red (a pale lip is neither, nor is the dark mouth). Over the
// longest stretch of such columns, which becomes the corners left..right, the upper and lower lines
// bound that run with one row to spare and the mouth line lies on its last row. False, the lines partly
// moved, when that stretch is shorter than 4 columns or a quarter of from..to: closed lips, or lips and
// skin alone. scratch holds 2 w values.
bool Beauty_KeepLinesOnTeeth(const std::uint8_t *luma, const std::uint8_t *cr, std::int32_t w, std::int32_t h,
                             std::int32_t from, std::int32_t to, const std::int32_t *outerTop,
                             const std::int32_t *outerBottom, std::int32_t *upper, std::int32_t *line,
                             std::int32_t *lower, std::int32_t *left, std::int32_t *right,
                             std::int32_t *scratch);

// Whether the marked pixels of an opening mask show teeth against the lips on the upper and lower lip
// lines (rows per column of the grid): their bright tenth is brighter than the lips or most of them are
// clearly less red. The meeting line of nearly closed lips, dark and as red as the lips, is no teeth.
bool Beauty_OpeningShowsTeeth(const std::uint8_t *luma, const std::uint8_t *cr, const std::uint8_t *mask,
                              std::int32_t w, std::int32_t h, const std::int32_t *upperLip,
                              const std::int32_t *lowerLip);

// Clears the marked pixels of an opening mask that are closer to the lips on the lip lines than to
// the teeth (the brightest and the least red of the opening), in luma or in Cr; the number cleared.
// A measure in which the lips and the teeth do not clearly differ clears nothing. Bright cells of
// teeth colour just above or below a marked one are marked 2.
std::int32_t Beauty_DropLipColouredCells(const std::uint8_t *luma, const std::uint8_t *cr, std::uint8_t *mask,
                                         std::int32_t w, std::int32_t h, const std::int32_t *upperLip,
                                         const std::int32_t *lowerLip);

// Makes the opening of a mask whole between the lips: an unmarked cell is marked 3 when it lies within
// reach of the opening's columns on both sides (at most reach columns away each), no higher than the
// lower of the two sides' tops and no lower than the higher of their bottoms (or inside its own column's
// run), and when it looks like teeth against the lips and is brighter than them (the lips: the reddest
// three tenths of a band one opening thickness above and below the opening).
// The cells it marks, 0 without a lip colour or a marked cell. scratch holds 4 w values.
std::int32_t Beauty_FillOpeningGaps(const std::uint8_t *luma, const std::uint8_t *cr, std::uint8_t *mask,
                                    std::int32_t w, std::int32_t h, std::int32_t reach,
                                    std::int32_t *scratch);
