#pragma once

#include <string>

#include "platform/looks/builtinlooks.h"

// The colour mapping of each built-in look, on sRGB-encoded colours in 0..1. A finishing look is the
// full +100 (or -100) of its slider; weaker settings are blends towards the input by the look strength.
void builtinLookMap(BuiltinLookKind kind, const float in[3], float out[3]);

// The ".cube" text of a built-in look with n points per axis.
std::string builtinCubeText(BuiltinLookKind kind, const std::string &title, int n);
