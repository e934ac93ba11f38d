#pragma once
// Points a run at the local sandbox platform: gateway, relay, container and login pages on
// 127.0.0.1, plus a demo shop account, so a newcomer can try every command without a shop.
#include <QString>

struct DemoSetup {
    QString sandboxHost;     // "127.0.0.1:PORT"
    QString accountName;     // the demo shop's member name
    QString accountPassword; // its password at the sandbox
    // A ready demo: files of item links ("http://HOST/item.htm?id=ID" per line) that go into a
    // group of each link window, ticked, so that the downloads and the list work at once.
    QString readyTargetLinks;
    QString readySourceLinks;

    bool enabled() const { return !sandboxHost.isEmpty(); }
    // Reads "--sandbox HOST [--demo-account NAME --demo-password PASSWORD]
    // [--demo-target-links FILE --demo-source-links FILE]".
    static DemoSetup fromArguments(const QStringList& arguments);

    // Before the store opens: every server address goes to the sandbox.
    void applySettings() const;
    // After the store opened: the relay route to the sandbox, the demo account (added once,
    // chosen when no account was chosen yet) and, for a ready demo, the groups and links of a
    // mode that has no links yet. Errors are reported, never fatal.
    void applyToStore() const;
};
