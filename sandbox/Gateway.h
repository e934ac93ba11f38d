#pragma once
// The marketplace gateway ("/router/rest") and the vendor relay ("/openapi/getdata.aspx"): checks
// the common parameters (timestamp within 10 minutes of Beijing time, v=2.0, sign_method), the
// application key, the signature and the session, then runs the method.
#include "Catalogue.h"
#include "FormData.h"

#include <QByteArray>
#include <QString>

struct GatewayAnswer {
    QByteArray xml;
    int errorCode = 0; // the platform error code, 0 for a success
    QString errorText; // msg, for the request log
};

class Gateway {
public:
    static const QString GatewayPath; // "/router/rest"
    static const QString RelayPath;   // "/openapi/getdata.aspx"
    static bool isApiPath(const QString& path) { return path == GatewayPath || path == RelayPath; }

    // Whether the call is signed correctly for a known application key (the relay suffix unsigned).
    static bool signatureOk(const QString& path, const Params& params, const Catalogue& catalogue);
    // Answers one call. `requestId` goes into every answer's envelope.
    static GatewayAnswer answer(const QString& path, const Params& params, Catalogue& catalogue,
                                const QString& requestId);
};
