#include "Gateway.h"

#include "ApiErrors.h"
#include "ApiMethods.h"
#include "Signature.h"

const QString Gateway::GatewayPath = QStringLiteral("/router/rest");
const QString Gateway::RelayPath = QStringLiteral("/openapi/getdata.aspx");

namespace {

// The relay's account suffix: appended after the signature, so not signed.
const QSet<QString> RelaySuffixKeys{QStringLiteral("codeid"), QStringLiteral("vxversion")};

ApiReply check(const QString& path, const Params& params, Catalogue& catalogue) {
    const bool relay = path == Gateway::RelayPath;
    if (relay) {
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
    if (!Gateway::signatureOk(path, params, catalogue))
        return ApiReply::fail(ApiErrors::invalidSignature());
    const QString format = params.value(QStringLiteral("format"));
    if (!format.isEmpty() && format != QLatin1String("xml"))
        return ApiReply::fail(ApiErrors::invalidFormat());
    const ApiMethod* method = findApiMethod(methodName);
    if (!method)
        return ApiReply::fail(ApiErrors::invalidMethod());

    // A session, when given, must be valid; methods that act for a shop need one.
    const QString session = params.value(QStringLiteral("session"));
    bool priceSession = false;
    const int shop = catalogue.shopOfSession(session, &priceSession);
    if ((!session.isEmpty() && shop < 0) || (method->needsSession && shop < 0))
        return ApiReply::fail(ApiErrors::invalidSession());

    ApiCall call{methodName, params, catalogue, shop, priceSession};
    return method->handler(call);
}

} // namespace

bool Gateway::signatureOk(const QString& path, const Params& params, const Catalogue& catalogue) {
    const AppPair* app = catalogue.app(params.value(QStringLiteral("app_key")));
    return app &&
           signatureMatches(params, app->secret, path == RelayPath ? RelaySuffixKeys : QSet<QString>{});
}

GatewayAnswer Gateway::answer(const QString& path, const Params& params, Catalogue& catalogue,
                              const QString& requestId) {
    const ApiReply reply = check(path, params, catalogue);
    if (!reply.error)
        return {reply.xml, 0, {}};
    return {ApiErrors::toXml(*reply.error, requestId), reply.error->code, reply.error->msg};
}
