#pragma once
// The quantity every full stock push keeps back from the source quantity (guard/reserve in
// orvello.ini, default 0), so a supplier's last few pieces are not sold twice.
#include "common/WholeNumberSetting.h"

WholeNumberSetting ReadStockReserve();
