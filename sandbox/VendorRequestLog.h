#pragma once
// The requests to the vendor's services and update server, in arrival order (the last 10000), so
// that a test can see what the program asked for and how often: its API calls are in RequestLog.
#include <QJsonArray>
#include <QString>
#include <deque>
#include <optional>

struct VendorRequest {
    QString method; // "GET", "HEAD", …
    QString path;
    std::optional<QString> account; // the decoded codeid, for the allowance service only
};

class VendorRequestLog {
public:
    void add(VendorRequest request);
    QJsonArray toJson() const;
    void clear() { requests.clear(); }

private:
    static constexpr size_t Capacity = 10000;
    std::deque<VendorRequest> requests;
};
