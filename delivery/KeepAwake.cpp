#include "KeepAwake.h"

// Only macOS has App Nap; its side is KeepAwake.mm.
KeepAwake::KeepAwake() = default;
KeepAwake::~KeepAwake() = default;
