#pragma once

#include <QtGlobal>

#include <optional>

// How much memory the program can still take, in bytes, as far as the system tells:
// on Linux the kernel's own estimate of what can be had without swapping (MemAvailable in
// /proc/meminfo), on macOS the physical memory (the system compresses and swaps rather than
// refusing, so that is the sensible ceiling there). Where an address-space limit is set for
// the process (RLIMIT_AS), what is left of it counts when it is smaller. Gives nothing when
// the system tells nothing.
std::optional<qint64> verfuegbarerArbeitsspeicher();
