#pragma once
// The platform errors the sandbox answers with, and their XML form.
#include "ApiTypes.h"

namespace ApiErrors {

ApiError missingMethod();                                             // 21 Missing method
ApiError invalidMethod();                                             // 22 Invalid method
ApiError invalidFormat();                                             // 23 Invalid format
ApiError invalidSignature();                                          // 25 Invalid signature
ApiError missingSignature();                                          // 24 Missing signature
ApiError missingSession();                                            // 26 isv.missing-session
ApiError invalidSession();                                            // 27 invalid-sessionkey
ApiError sessionExpired();                                            // 27 session-expired
ApiError missingAppKey();                                             // 28 Missing app key
ApiError invalidAppKey();                                             // 29 isv.appkey-not-exists
ApiError missingTimestamp();                                          // 30 Missing timestamp
ApiError invalidTimestamp();                                          // 31 Invalid timestamp
ApiError missingVersion();                                            // 32 Missing version
ApiError unsupportedVersion();                                        // 34 Unsupported version
ApiError httpActionNotAllowed();                                      // 9 Http Action Not Allowed
ApiError insufficientSessionPermissions();                            // 12 Insufficient session permissions
ApiError missingArgument(const QString& name);                        // 40
ApiError invalidArgument(const QString& name, const QString& subMsg); // 41
// "Remote service error" with an "isv." sub-code: a business rule refused the call. The platform
// answers these under code 15, 50 or 530 depending on the service behind the method.
ApiError business(const QString& subCode, const QString& subMsg, int code = 15);

// The error response in the platform's envelope (XmlWriter::finishResponse).
QByteArray toXml(const ApiError& error, const QString& requestId);

} // namespace ApiErrors
