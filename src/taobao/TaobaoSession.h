#pragma once
// The one application record of the run: credentials, addresses, the session, relay and retry
// options and the current account. Created empty at start by the main window and passed by
// reference to whatever needs it. The answer of a request stays with the chain that sent it
// (ApiRequestChain::lastResponse()).
#include <QString>

struct TaobaoSession {
    QString AppKey;               // application key in use (digits)
    QString AppSecret;            // its secret; never written to a log or the debug pane
    QString SessionKey;           // session of the current account; empty until authorized
    QString ContainerUrl;         // authorization container + "?appkey=" + AppKey
    QString GatewayUrl;           // where every API request is posted
    QString GatewayReferer;       // Referer header of every API request
    QString DirectGatewayUrl;     // the public gateway's REST address, whatever the relay setting
    QString DirectGatewayRoot;    // the public gateway's root address
    QString CurrentUserName;      // member name of the chosen shop account
    QString CurrentPassword;      // protected password of the chosen account
    bool UseRelay = false;        // requests go through the relay server
    bool RetryOnIspError = false; // retry server-side ("isp.") errors
    QString RelayAddress;         // host (and optional port) of the relay server
    QString AccountQuerySuffix;   // "&codeid=...&vxversion=...", appended unsigned on the relay route
    qint32 SelectedKeyIndex = 0;  // built-in credential pair chosen: 0 or 1
};
