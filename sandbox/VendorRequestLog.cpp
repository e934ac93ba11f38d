/*
 * Keeps a bounded queue of requests: add drops the oldest entry once the limit is passed, and
 * toJson lists the rest oldest first.
 */
#include "VendorRequestLog.h"

#include <QJsonObject>

void VendorRequestLog::add(VendorRequest request) {
    requests.push_back(std::move(request));
    if (requests.size() > Capacity)
        requests.pop_front();
}

QJsonArray VendorRequestLog::toJson() const {
    QJsonArray list;
    for (const VendorRequest& request : requests) {
        QJsonObject entry{{QStringLiteral("method"), request.method}, {QStringLiteral("path"), request.path}};
        // An absent account leaves the key out, while an empty codeid is still listed.
        if (request.account)
            entry.insert(QStringLiteral("account"), *request.account);
        list.append(entry);
    }
    return list;
}
