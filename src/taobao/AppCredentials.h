#pragma once
// The application as the platform knows it and where its requests go: key, secret, addresses,
// the relay and retry options. A value: whoever changes the credentials builds a new one and
// hands it to TaobaoSession whole, so a request never sees half of a change.
#include <QString>

struct AppCredentials {
    QString appKey;               // application key in use (digits)
    QString appSecret;            // its secret; never written to a log or the debug pane
    QString containerUrl;         // authorization container + "?appkey=" + appKey
    QString gatewayUrl;           // where every API request is posted
    QString gatewayReferer;       // Referer header of every API request
    QString directGatewayUrl;     // the public gateway's REST address, whatever the relay setting
    QString directGatewayRoot;    // the public gateway's root address
    bool useRelay = false;        // requests go through the relay server
    bool retryOnIspError = false; // retry server-side ("isp.") errors
    QString relayAddress;         // host (and optional port) of the relay server
    qint32 selectedKeyIndex = 0;  // built-in credential pair chosen: 0 or 1

    friend bool operator==(const AppCredentials&, const AppCredentials&) = default;
};
