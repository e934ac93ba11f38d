#pragma once
// Moved to common/; this forward goes once upload/ includes it from there.
#include "common/OperationState.h"
