#pragma once

// Registers the views' embedded style sheet and pictures; safe to call more than once.
void ensureViewResources();
