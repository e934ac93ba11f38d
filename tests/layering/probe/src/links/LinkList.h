#pragma once
#include "store/Thing.h"
