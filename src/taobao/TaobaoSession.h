#pragma once
// The one application record of the run: credentials, addresses, the session, relay and retry
// options and the current account. Created empty at start by the composition root and passed by
// reference to whatever needs it. The answer of a request stays with the chain that sent it
// (ApiRequestChain::lastResponse()).
#include <QString>

struct TaobaoSession {
    QString appKey;               // application key in use (digits)
    QString appSecret;            // its secret; never written to a log or the debug pane
    QString sessionKey;           // session of the current account; empty until authorized
    QString containerUrl;         // authorization container + "?appkey=" + appKey
    QString gatewayUrl;           // where every API request is posted
    QString gatewayReferer;       // Referer header of every API request
    QString directGatewayUrl;     // the public gateway's REST address, whatever the relay setting
    QString directGatewayRoot;    // the public gateway's root address
    QString currentUserName;      // member name of the chosen shop account
    QString currentPassword;      // protected password of the chosen account
    bool useRelay = false;        // requests go through the relay server
    bool retryOnIspError = false; // retry server-side ("isp.") errors
    QString relayAddress;         // host (and optional port) of the relay server
    QString accountQuerySuffix;   // "&codeid=...&vxversion=...", appended unsigned on the relay route
    qint32 selectedKeyIndex = 0;  // built-in credential pair chosen: 0 or 1
};
