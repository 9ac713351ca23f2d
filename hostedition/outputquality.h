#pragma once

// The output quality a host may ask for: a finite fraction from 0.1 to 1.0.
bool isOutputQuality(float quality);

// The quality used where none was given or the one given is outside that range.
constexpr float kDefaultOutputQuality = 0.93f;
