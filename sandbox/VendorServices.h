#pragma once
// The vendor's two small web services and its update server, on the sandbox's own port:
//   GET /OrvelloPDR/getflow.asp?codeid=NAME   the account's allowance text (VendorTexts)
//   GET /ORVTIPS.asp                          the notice
//   GET /Orvello/versioninfo.asp              DIR/versioninfo.txt of the update folder
//   GET, HEAD /Orvello/Orvello                DIR/Orvello, the program
//   GET /Orvello/Orvello.sig                  DIR/Orvello.sig, its signature
// The update files are read on every request, so a test may change them between requests.
#include "HttpTypes.h"
#include "VendorRequestLog.h"
#include "VendorTexts.h"

class VendorServices {
public:
    static const QString AllowancePath; // "/OrvelloPDR/getflow.asp"
    static const QString NoticePath;    // "/ORVTIPS.asp"
    static const QString VersionPath;   // "/Orvello/versioninfo.asp"
    static const QString ProgramPath;   // "/Orvello/Orvello"
    static const QString SignaturePath; // "/Orvello/Orvello.sig"
    static bool handles(const QString& path);

    // The request as the log keeps it: the allowance service's codeid decoded as UTF-8.
    static VendorRequest logged(const HttpRequest& request);
    // The answer as it stands now; `updateFolder` empty: there is no update to serve.
    static HttpResponse answer(const HttpRequest& request, const VendorTexts& texts,
                               const QString& updateFolder);
};
