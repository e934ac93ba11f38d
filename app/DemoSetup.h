#pragma once
// Points a run at the local sandbox platform: gateway, relay, container and login pages on
// 127.0.0.1, plus a demo shop account, so a newcomer can try every command without a shop.
#include <QString>

struct DemoSetup {
    QString sandboxHost;     // "127.0.0.1:PORT"
    QString accountName;     // the demo shop's member name
    QString accountPassword; // its password at the sandbox

    bool enabled() const { return !sandboxHost.isEmpty(); }
    // Reads "--sandbox HOST [--demo-account NAME --demo-password PASSWORD]".
    static DemoSetup fromArguments(const QStringList& arguments);

    // Before the store opens: every server address goes to the sandbox.
    void applySettings() const;
    // After the store opened: the relay route to the sandbox, and the demo account (added once,
    // chosen when no account was chosen yet). Errors are reported, never fatal.
    void applyToStore() const;
};
