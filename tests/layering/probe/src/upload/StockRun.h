#pragma once
// Right: shopwrites is its own subsystem, journal a lower floor.
#include "journal/Journal.h"
#include "shopwrites/Run.h"
