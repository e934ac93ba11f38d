#pragma once
// The signatures 钉钉 and 飞书 robots check when they have a signing secret. Both carry the time of
// sending, which must lie within an hour of the robot's clock.
//   钉钉: `timestamp` (milliseconds) and `sign` in the address; `sign` is the Base64 of HMAC-SHA256
//     keyed with the secret over "timestamp\nsecret" (URL-encoded in the address).
//   飞书: "timestamp" (seconds) and "sign" in the body; "sign" is the Base64 of HMAC-SHA256 keyed with
//     "timestamp\nsecret" over an empty message.
#include <QString>

QString dingTalkSign(const QString& timestampMs, const QString& secret);
QString feishuSign(const QString& timestampSecs, const QString& secret);

// `sign` and `timestamp` as they arrived (decoded); `nowMs` the robot's clock.
bool dingTalkSignatureOk(const QString& timestampMs, const QString& sign, const QString& secret,
                         qint64 nowMs);
bool feishuSignatureOk(const QString& timestampSecs, const QString& sign, const QString& secret,
                       qint64 nowMs);
