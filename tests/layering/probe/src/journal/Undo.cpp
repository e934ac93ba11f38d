// Wrong: reaches up into a folder that is part of a higher subsystem.
#include "common/Probe.h"
#include "upload/StockRun.h"
