#pragma once
// What an API method handler receives and answers.
#include "Catalogue.h"
#include "FormData.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A platform error: <error_response><code/><msg/><sub_code/><sub_msg/><request_id/></error_response>.
struct ApiError {
    int code = 0;
    QString msg;
    QString subCode; // left out of the response when empty
    QString subMsg;  // likewise
};

struct ApiCall {
    QString method;
    const Params& params;
    Catalogue& catalogue;
    int shop = -1;             // the shop of the session, -1 without a (valid) session
    bool priceSession = false; // the session is the shop's short-authorization key
    QString requestId;         // the answer's <request_id>
};

struct ApiReply {
    QByteArray xml; // the success response, when no error
    std::optional<ApiError> error;

    static ApiReply ok(QByteArray xml) { return {std::move(xml), std::nullopt}; }
    static ApiReply fail(ApiError error) { return {{}, std::move(error)}; }
};
