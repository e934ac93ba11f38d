#pragma once
// Wrong: its folder stands on no floor.
#include "common/Probe.h"
