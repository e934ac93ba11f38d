#pragma once
// Everything the sandbox remembers during a run.
#include "Catalogue.h"
#include "FaultInjector.h"
#include "PlatformLimits.h"
#include "RequestLog.h"

struct SandboxState {
    Catalogue loaded;  // as loaded: what a reset returns to
    Catalogue current; // what the API calls read and change
    FaultInjector faults;
    PlatformLimits limits;
    RequestLog log;
};
