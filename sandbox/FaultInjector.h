#pragma once
// Faults the control interface arms for API calls (sandbox/README.md): platform errors, cut
// connections, stalls, bodies that are not XML, HTML pages, answers broken off after some bytes, and
// calls whose answer is lost (cut in the middle, or never begun). A fault armed with the path of a
// vendor service or update file applies to requests for that path only.
#include "ApiTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <vector>

struct Fault {
    enum class Kind {
        Isp,
        Error,
        Drop,
        Stall,
        Malformed,
        Html,
        ApplyThenDrop,
        ApplyThenClose,
        Truncate,
        // Answers bent as a hostile platform would: the root alone, another item's id, other values.
        EmptyAnswer,
        OtherItem,
        OtherValue,
    };

    int id = 0;
    Kind kind = Kind::Error;
    QString method; // API method the fault is for; "*" or empty: every method
    QString path;   // request path the fault is for; empty: gateway and relay (never a vendor path)
    int after = 0;  // matching calls let through before the fault starts
    int count = 1;  // matching calls it affects; -1: every one until cleared
    int seen = 0;   // matching calls so far
    int applied = 0;

    ApiError error;          // Isp, Error
    int stallMs = 15000;     // Stall: how long the request is held
    bool thenAnswer = false; // Stall: answer normally after the hold instead of cutting the connection
    QByteArray body;         // Malformed, Html
    int status = 200;        // Malformed, Html: HTTP status
    int bytes = 1024;        // Truncate: how much of the body is sent
    bool apply = false;      // EmptyAnswer, OtherItem, OtherValue: the call runs (else only its answer is made)

    static QString kindName(Kind kind);
    QJsonObject toJson() const;
};

class FaultInjector {
public:
    // Arms a fault from its JSON description. Returns its id, or 0 with `error` set.
    int add(const QJsonObject& description, QString* error);
    // Counts the call against every armed fault and returns the first that applies to it.
    std::optional<Fault> take(const QString& path, const QString& method);
    // The same for a request to a vendor service or update file: only faults armed with its path.
    std::optional<Fault> takeForVendor(const QString& path);
    QJsonArray toJson() const;
    void clear() { faults.clear(); }

private:
    template <typename Matches> std::optional<Fault> takeFirst(Matches matches);

    std::vector<Fault> faults;
    int nextId = 1;
};
