/*
 * Answers the vendor's web paths from two sources: the texts passed in, and files read from the
 * update folder. A caller asks handles first, since answer does no check of its own for unknown
 * paths. The class keeps no state between requests; logged and answer both take the account name
 * from the query through codeId, so the log shows the name that was looked up.
 */
#include "VendorServices.h"

#include <QDir>
#include <QFile>
#include <QUrl>

const QString VendorServices::AllowancePath = QStringLiteral("/OrvelloPDR/getflow.asp");
const QString VendorServices::NoticePath = QStringLiteral("/ORVTIPS.asp");
const QString VendorServices::VersionPath = QStringLiteral("/Orvello/versioninfo.asp");
const QString VendorServices::ProgramPath = QStringLiteral("/Orvello/Orvello");
const QString VendorServices::SignaturePath = QStringLiteral("/Orvello/Orvello.sig");

namespace {

// The codeid of the query, %XX decoded as UTF-8. "+" stays a plus: the program writes a space as %20.
QString codeId(const QByteArray& query) {
    // The first codeid wins and a query without one gives an empty name. For "x=1&codeid=a%20b"
    // the second pair matches, and dropping its 7-character prefix leaves "a b" after decoding.
    for (const QByteArray& pair : query.split('&')) {
        if (pair.startsWith("codeid="))
            return QUrl::fromPercentEncoding(pair.mid(7));
    }
    return {};
}

HttpResponse notFound(const QString& what) {
    return HttpResponse::text(404, "orvello-sandbox: no " + what.toUtf8() + " in the update folder\n");
}

HttpResponse updateFile(const QString& folder, const QString& name, const QByteArray& contentType) {
    if (folder.isEmpty())
        return HttpResponse::text(404, "orvello-sandbox: no update folder set\n");
    // The name is one of the fixed names given in answer and is not taken from the request.
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return notFound(name);
    return {200, contentType, file.readAll()};
}

} // namespace

bool VendorServices::handles(const QString& path) {
    return path == AllowancePath || path == NoticePath || path == VersionPath || path == ProgramPath ||
           path == SignaturePath;
}

VendorRequest VendorServices::logged(const HttpRequest& request) {
    VendorRequest logged{QString::fromLatin1(request.method), request.path, std::nullopt};
    // Only this path sets the account, even if to an empty name; elsewhere it stays unset.
    if (request.path == AllowancePath)
        logged.account = codeId(request.query);
    return logged;
}

HttpResponse VendorServices::answer(const HttpRequest& request, const VendorTexts& texts,
                                    const QString& updateFolder) {
    if (request.method != "GET" && request.method != "HEAD")
        return {405, "text/plain; charset=UTF-8", "orvello-sandbox: only GET and HEAD\n",
                "Allow: GET, HEAD\r\n"};
    const QString& path = request.path;
    if (path == AllowancePath)
        return HttpResponse::text(200, texts.allowanceOf(codeId(request.query)).toUtf8());
    if (path == NoticePath)
        return HttpResponse::text(200, texts.notice.toUtf8());
    if (path == VersionPath)
        return updateFile(updateFolder, QStringLiteral("versioninfo.txt"), "text/plain; charset=UTF-8");
    if (path == ProgramPath)
        return updateFile(updateFolder, QStringLiteral("Orvello"), "application/octet-stream");
    // Reached by whatever path is left, so a path added to handles needs its own branch above or
    // it would be served the signature file.
    return updateFile(updateFolder, QStringLiteral("Orvello.sig"), "application/octet-stream");
}
