#pragma once
// The control interface under "/control/" (sandbox/README.md): reset, faults, the call log, the
// catalogue state and single items, the vendor's texts, the update folder and the chat robots. Never subject
// to faults and never logged.
#include "HttpTypes.h"
#include "SandboxState.h"

#include <functional>

class ControlApi {
public:
    static const QString Prefix; // "/control/"

    // `cancelPending` closes the requests a stall is holding.
    ControlApi(SandboxState& state, std::function<void()> cancelPending);
    HttpResponse handle(const HttpRequest& request, quint16 port);

private:
    HttpResponse reset();
    HttpResponse addFault(const HttpRequest& request);
    HttpResponse setLimits(const HttpRequest& request);
    HttpResponse calls(const HttpRequest& request);
    HttpResponse item(const HttpRequest& request);
    HttpResponse updateItem(const HttpRequest& request);
    HttpResponse loadCatalogue(const HttpRequest& request);
    HttpResponse vendor() const;
    HttpResponse changeVendor(const HttpRequest& request);
    HttpResponse updateFolder() const;
    HttpResponse setUpdateFolder(const HttpRequest& request);
    HttpResponse robots() const;
    HttpResponse configureRobot(const HttpRequest& request);
    HttpResponse robotMessages(const HttpRequest& request) const;

    SandboxState& state;
    std::function<void()> cancelPending;
};
