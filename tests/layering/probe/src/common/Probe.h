#pragma once
// Wrong: reaches up a floor.
#include "store/Thing.h"
