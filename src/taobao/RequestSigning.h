#pragma once
// Building and signing marketplace API requests.
//
// A request is an ordered list of parameter lines "key=value" (keys lowercase ASCII, values the
// program's texts as they are). The signature is the platform's md5 one, computed over the raw
// values; the posted body percent-encodes each value so that "&", "+", "%" or "=" inside a value
// (a merchant code, a title keyword) arrive intact.
#include "taobao/TaobaoSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whether the line "session=" + sessionKey is part of a request.
enum class SessionRule {
    Always,    // even when the session key is empty
    WhenKnown, // only when the session key is not empty
    Never,
};

enum class ParameterOrder {
    Sorted, // by key in byte order, a key that is a prefix of another first
    Fixed,  // the listing call's own order: app_key, format, method, num, num_iid, session, ...
};

// The key of a parameter line: the text before its first "=" (a value may contain "=").
QString ParameterKey(const QString& line);
// The lines ordered by `order`; lines with equal keys keep their relative order.
QStringList OrderParameterLines(const QStringList& lines, ParameterOrder order);

// The platform's md5 signature: secret + every line's key and value without the "=" + secret,
// as UTF-8, digested, 32 uppercase hexadecimal digits.
QString SignParameters(const QStringList& lines, const QString& secret);

// UTF-8 bytes; space # % * + < > and every byte of 128 or more become %XX, the rest is copied.
// Used for the relay's account name and vendor queries.
QString UrlEncodeParam(const QString& text);

// Form encoding of raw bytes: letters, digits and ! $ ' ( ) * - . @ _ copied, space to "+",
// every other byte %XX. Callers pass the bytes of the code page the page expects.
QString UrlEncodeForm(const QByteArray& bytes);
// The same over the text's GBK bytes (what the marketplace's shop pages expect).
QString UrlEncodeForm(const QString& text);

// A parameter value as it goes into a form body: UTF-8 bytes, everything except letters, digits
// and - . _ ~ percent-encoded.
QByteArray FormEncodeValue(const QString& value);

struct SignedRequest {
    QStringList lines; // ordered parameter lines as signed (raw values)
    QString sign;      // SignParameters(lines, AppSecret)
    QByteArray body;   // encoded lines + "&sign=" + sign (+ the relay suffix)
    QString debugBody; // body as text with the session key masked, for the debug pane
    QString url;       // gatewayUrl
    QString referer;   // gatewayReferer
};

// The common lines (method, session by `sessionRule`, timestamp from Clock, format, app_key, v,
// sign_method) plus `ownLines`, ordered, signed and encoded for `session`'s current route.
SignedRequest BuildSignedRequest(const TaobaoSession& session, const QString& method,
                                 const QStringList& ownLines, SessionRule sessionRule, ParameterOrder order);
