#pragma once
// Right on its own, though it closes a loop with common/Probe.h.
#include "common/Probe.h"
