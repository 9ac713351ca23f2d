#pragma once

// The width of every panel of the right column: the column and the panels' forms are laid out for it.
constexpr int kPanelWidth = 305;
