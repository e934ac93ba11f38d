/*
 * Checks an API call step by step and, if nothing is refused, runs its method and packs the
 * outcome for sending. The check stops at the first error or returns the handler's reply; answer
 * then turns an error into XML and passes its code and message along. The order of the checks
 * decides which error a call with several mistakes gets: an unknown application key is reported
 * before a bad timestamp, and a bad signature before an unknown method.
 */
#include "Gateway.h"

#include "ApiErrors.h"
#include "ApiMethods.h"
#include "Signature.h"

#include <QDateTime>

const QString Gateway::GatewayPath = QStringLiteral("/router/rest");
const QString Gateway::RelayPath = QStringLiteral("/openapi/getdata.aspx");

namespace {

// The relay's account suffix: appended after the signature, so not signed.
const QSet<QString> RelaySuffixKeys{QStringLiteral("codeid"), QStringLiteral("vxversion")};

// How far a request's timestamp may be from the gateway's clock.
constexpr qint64 TimestampToleranceSecs = 10 * 60;

// A timestamp as the gateway reads it: "yyyy-MM-dd HH:mm:ss" in Beijing time, or milliseconds since
// the epoch. Invalid when it is neither.
QDateTime requestTime(const QString& text) {
    bool isNumber = false;
    const qint64 ms = text.toLongLong(&isNumber);
    if (isNumber)
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QDateTime local = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!local.isValid())
        return {};
    // The parsed value is in the machine's own time zone, so its date and time are taken over
    // unchanged as UTC+8. "2024-01-01 08:00:00" thus means midnight UTC wherever the process runs.
    return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, 8 * 3600);
}

std::optional<ApiError> checkProtocol(const Params& params) {
    const QString timestamp = params.value(QStringLiteral("timestamp"));
    if (timestamp.isEmpty())
        return ApiErrors::missingTimestamp();
    const QDateTime sent = requestTime(timestamp);
    // The difference counts in both directions, and exactly 600 seconds still passes.
    if (!sent.isValid() || qAbs(sent.secsTo(platformClock())) > TimestampToleranceSecs)
        return ApiErrors::invalidTimestamp();
    const QString version = params.value(QStringLiteral("v"));
    if (version.isEmpty())
        return ApiErrors::missingVersion();
    if (version != QLatin1String("2.0"))
        return ApiErrors::unsupportedVersion();
    const QString signMethod = params.value(QStringLiteral("sign_method"));
    if (signMethod.isEmpty())
        return ApiErrors::missingArgument(QStringLiteral("sign_method"));
    if (!knownSignMethod(signMethod)) {
        return ApiErrors::invalidArgument(QStringLiteral("sign_method"),
                                          QStringLiteral("sign_method只能为md5、hmac或hmac-sha256"));
    }
    // Only presence is tested here; the value is compared later in signatureOk.
    if (params.value(QStringLiteral("sign")).isEmpty())
        return ApiErrors::missingSignature();
    return std::nullopt;
}

ApiReply check(const QString& path, const Params& params, Catalogue& catalogue, const QString& requestId) {
    const bool relay = path == Gateway::RelayPath;
    if (relay) {
        // The suffix keys must be present on the relay, but an empty value is accepted.
        for (const QString& key : {QStringLiteral("codeid"), QStringLiteral("vxversion")}) {
            if (!params.contains(key))
                return ApiReply::fail(ApiErrors::missingArgument(key));
        }
    }
    const QString methodName = params.value(QStringLiteral("method"));
    if (methodName.isEmpty())
        return ApiReply::fail(ApiErrors::missingMethod());
    const QString appKey = params.value(QStringLiteral("app_key"));
    if (appKey.isEmpty())
        return ApiReply::fail(ApiErrors::missingAppKey());
    const AppPair* app = catalogue.app(appKey);
    if (!app)
        return ApiReply::fail(ApiErrors::invalidAppKey());
    if (const std::optional<ApiError> refused = checkProtocol(params))
        return ApiReply::fail(*refused);
    // Runs after checkProtocol, so the signing method is known and a signature is present by now.
    if (!Gateway::signatureOk(path, params, catalogue))
        return ApiReply::fail(ApiErrors::invalidSignature());
    const QString format = params.value(QStringLiteral("format"));
    if (!format.isEmpty() && format != QLatin1String("xml"))
        return ApiReply::fail(ApiErrors::invalidFormat());
    const ApiMethod* method = findApiMethod(methodName);
    if (!method)
        return ApiReply::fail(ApiErrors::invalidMethod());

    // A session, when given, must be valid and current; methods that act for a shop need one.
    const QString session = params.value(QStringLiteral("session"));
    if (session.isEmpty() && method->needsSession)
        return ApiReply::fail(ApiErrors::missingSession());
    bool priceSession = false;
    // Looked up even without a session; a negative shop is an error only when a session was given.
    // A method that needs no session therefore runs with whatever shop this returns.
    const int shop = catalogue.shopOfSession(session, &priceSession);
    if (!session.isEmpty() && shop < 0)
        return ApiReply::fail(ApiErrors::invalidSession());
    // Tested after the lookup above, so an unknown session is reported as invalid and a known,
    // outdated one as expired.
    if (const Account* account = catalogue.accountOfSession(session); account && account->sessionExpired)
        return ApiReply::fail(ApiErrors::sessionExpired());

    ApiCall call{methodName, params, catalogue, shop, priceSession, requestId};
    return method->handler(call);
}

} // namespace

// An unknown application key counts as a failed signature. The suffix keys are left out of signing
// only on the relay; the same keys sent to the gateway path are treated like other parameters.
bool Gateway::signatureOk(const QString& path, const Params& params, const Catalogue& catalogue) {
    const AppPair* app = catalogue.app(params.value(QStringLiteral("app_key")));
    return app &&
           signatureMatches(params, app->secret, path == RelayPath ? RelaySuffixKeys : QSet<QString>{});
}

GatewayAnswer Gateway::answer(const QString& path, const Params& params, Catalogue& catalogue,
                              const QString& requestId) {
    const ApiReply reply = check(path, params, catalogue, requestId);
    if (!reply.error)
        return {reply.xml, 0, {}};
    return {ApiErrors::toXml(*reply.error, requestId), reply.error->code, reply.error->msg};
}
