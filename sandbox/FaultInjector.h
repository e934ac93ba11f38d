#pragma once
// Faults the control interface arms for API calls (sandbox/README.md): platform errors, cut
// connections, stalls, bodies that are not XML, HTML pages, and calls whose answer is lost (cut in the
// middle, or never begun).
#include "ApiTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <vector>

struct Fault {
    enum class Kind { Isp, Error, Drop, Stall, Malformed, Html, ApplyThenDrop, ApplyThenClose };

    int id = 0;
    Kind kind = Kind::Error;
    QString method; // API method the fault is for; "*" or empty: every method
    QString path;   // request path the fault is for; empty: gateway and relay
    int after = 0;  // matching calls let through before the fault starts
    int count = 1;  // matching calls it affects; -1: every one until cleared
    int seen = 0;   // matching calls so far
    int applied = 0;

    ApiError error;          // Isp, Error
    int stallMs = 15000;     // Stall: how long the request is held
    bool thenAnswer = false; // Stall: answer normally after the hold instead of cutting the connection
    QByteArray body;         // Malformed, Html
    int status = 200;        // Malformed, Html: HTTP status

    static QString kindName(Kind kind);
    QJsonObject toJson() const;
};

class FaultInjector {
public:
    // Arms a fault from its JSON description. Returns its id, or 0 with `error` set.
    int add(const QJsonObject& description, QString* error);
    // Counts the call against every armed fault and returns the first that applies to it.
    std::optional<Fault> take(const QString& path, const QString& method);
    QJsonArray toJson() const;
    void clear() { faults.clear(); }

private:
    std::vector<Fault> faults;
    int nextId = 1;
};
