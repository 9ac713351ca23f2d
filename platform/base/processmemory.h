#pragma once

// By default every thread that allocates gets a malloc arena of its own (up to eight per processor),
// and what one arena frees no other arena reuses. The engines' standing workers each free megabytes
// per photo, so a long-running process that corrects photo after photo would hold several photos'
// worth of freed memory. Every program that links the platform therefore keeps all its threads on two
// arenas, set while the program starts, and maps blocks of a megabyte and more on their own, so that
// they go back to the system when freed; this tells whether that took.
bool freedMemoryIsSharedAcrossThreads();

// Gives the memory freed in every arena back to the system, and the full-size blocks kept for reuse
// (largeblock.h). The arenas keep freed pages of the previews and pictures a window let go for ever
// otherwise; a window calls this after it has let photos go, a server once it goes idle.
void returnFreedMemory();
