#pragma once
// Everything the sandbox remembers during a run.
#include "Catalogue.h"
#include "ChatRobots.h"
#include "FaultInjector.h"
#include "PlatformLimits.h"
#include "RequestLog.h"
#include "VendorRequestLog.h"

struct SandboxState {
    Catalogue loaded;  // as loaded: what a reset returns to
    Catalogue current; // what the API calls read and change; its `vendor` texts are the ones served
    FaultInjector faults;
    PlatformLimits limits;
    RequestLog log;
    VendorRequestLog vendorRequests;
    QString updateFolder; // where the update files are read; a reset keeps it
    ChatRobots robots;    // the chat robots' settings and the messages they received
};
