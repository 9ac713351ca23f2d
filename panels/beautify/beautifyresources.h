#pragma once

// Registers the face panels' pictures beside the shared panel pictures; safe to call more than once.
void ensureBeautifyResources();
