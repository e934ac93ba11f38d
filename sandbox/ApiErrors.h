#pragma once
// The platform errors the sandbox answers with, and their XML form.
#include "ApiTypes.h"

namespace ApiErrors {

ApiError missingMethod();                                             // 21 Missing method
ApiError invalidMethod();                                             // 22 Invalid method
ApiError invalidFormat();                                             // 23 Invalid format
ApiError invalidSignature();                                          // 25 Invalid signature
ApiError invalidSession();                                            // 27 Invalid session
ApiError missingAppKey();                                             // 28 Missing app key
ApiError invalidAppKey();                                             // 29 Invalid app Key
ApiError insufficientSessionPermissions();                            // 12 Insufficient session permissions
ApiError missingArgument(const QString& name);                        // 40
ApiError invalidArgument(const QString& name, const QString& subMsg); // 41
// 15 Remote service error with an "isv." sub-code: a business rule refused the call.
ApiError business(const QString& subCode, const QString& subMsg);

QByteArray toXml(const ApiError& error, const QString& requestId);

} // namespace ApiErrors
