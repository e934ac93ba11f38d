/*
 * Runs an update as a chain of network requests in which the finished handler of one step starts
 * the next: version, HEAD for the length, program file, signature, then the install. The steps
 * share serverVersion, announcedLength and replacement, so they depend on this order. A failed
 * version or length request goes to finish() as NoServer, later failures to refuse(), which drops
 * the written file first. isRunning and cancelled tell late handlers that the run is over, and
 * finish() reports an outcome once per run.
 */
#include "UpdateRun.h"

#include "UpdateSignature.h"
#include "UpdateVersion.h"
#include "common/ProgramVersion.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
const QString kVersionPath = QStringLiteral("/Orvello/versioninfo.asp");
const QString kProgramPath = QStringLiteral("/Orvello/Orvello");
const QString kSignaturePath = QStringLiteral("/Orvello/Orvello.sig");
const QString kProductName = QStringLiteral("岚雀淘宝库存同步助手");
const QString kInstalledStays = QStringLiteral("已安装的程序没有改变.");
} // namespace

UpdateRun::UpdateRun(UpdateSettings settings, QObject* parent) : QObject(parent), settings(std::move(settings)) {}

void UpdateRun::start() {
    if (isRunning)
        return;
    isRunning = true;
    cancelled = false;
    shown.headline = QStringLiteral("正在获取服务器更新资料...");
    shown.status = QStringLiteral("正在获取服务器更新资料");
    // With the initial maximum of 100 the bar stands full while the server is being asked;
    // startDownload() sets it back to 0.
    shown.progressValue = 100;
    show();
    QTimer::singleShot(settings.pauseMs, this, [this] {
        if (isRunning && !cancelled)
            askVersion();
    });
}

void UpdateRun::cancel() {
    if (!isRunning)
        return;
    // The flags are set before abort(), which emits finished at once: the handler then sees a
    // cancelled run and returns without reporting an outcome. The replacement goes after that,
    // taking its temporary file with it.
    cancelled = true;
    isRunning = false;
    if (inFlight)
        inFlight->abort();
    replacement.reset();
}

QNetworkReply* UpdateRun::get(const QString& path, const QByteArray& verb) {
    QNetworkRequest request(QUrl(settings.serverBase + path));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setRawHeader("Accept", "text/html, */*");
    // A server that stops sending fails the request instead of holding the updater forever.
    request.setTransferTimeout(settings.timeoutMs);
    QNetworkReply* reply = verb == "HEAD" ? network.head(request) : network.get(request);
    // cancel() aborts this reply; the QPointer turns null once the reply is deleted, so a deleted
    // one is not touched.
    inFlight = reply;
    return reply;
}

void UpdateRun::askVersion() {
    QNetworkReply* reply = get(kVersionPath);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { versionAnswered(reply); });
}

bool UpdateRun::answeredBeforeDownload(QNetworkReply* reply) {
    // Deletion waits for the event loop, so the caller can still read the body and headers after
    // this returns true.
    reply->deleteLater();
    if (cancelled)
        return false;
    if (reply->error() != QNetworkReply::NoError) {
        finish(Outcome::NoServer, QStringLiteral("无法获取服务器更新资料: ") + failureText(reply));
        return false;
    }
    return true;
}

void UpdateRun::versionAnswered(QNetworkReply* reply) {
    if (!answeredBeforeDownload(reply))
        return;
    serverVersion = QString::fromUtf8(reply->readAll()).trimmed();
    const auto server = ProgramVersionNumber::parse(serverVersion);
    if (!server) {
        finish(Outcome::NoServer,
               QStringLiteral("无法获取服务器更新资料: 服务器的版本号无法识别(%1).").arg(serverVersion.left(40)));
        return;
    }
    // A file without a version record counts as version 0: anything on the server is newer.
    const auto installed = ProgramVersionNumber::parse(ReadProgramVersion(programFile()));
    if (installed && *server <= *installed) {
        finish(Outcome::UpToDate, QString());
        return;
    }
    QNetworkReply* head = get(kProgramPath, "HEAD");
    connect(head, &QNetworkReply::finished, this, [this, head] { lengthAnswered(head); });
}

void UpdateRun::lengthAnswered(QNetworkReply* reply) {
    if (!answeredBeforeDownload(reply))
        return;
    bool known = false;
    // A missing or non-numeric header leaves known false. The length is kept because
    // downloadEnded() compares the written bytes with it.
    announcedLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!known || announcedLength <= 0) {
        finish(Outcome::NoServer, QStringLiteral("无法获取服务器更新资料: 服务器没有告知更新文件的大小."));
        return;
    }
    shown.rowContent = kProductName + u' ' + serverVersion + QStringLiteral(" 文件大小:") + DownloadSizeText(announcedLength);
    startDownload();
}

void UpdateRun::startDownload() {
    replacement = std::make_unique<ProgramReplacement>(programFile());
    QString error;
    if (!replacement->begin(&error)) {
        refuse(QStringLiteral("无法写入更新文件: ") + error);
        return;
    }
    shown.headline = shown.status = QStringLiteral("正在下载更新文件...");
    shown.rowStatus = QStringLiteral("下载中(HTTP)...");
    shown.progressMaximum = announcedLength;
    shown.progressValue = 0;
    show();
    QNetworkReply* reply = get(kProgramPath);
    // Written as it arrives: the file is never held in memory whole.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // refuse() comes before abort(), whose finished signal must find the run already ended;
        // otherwise downloadEnded() would take the abort for a time-out. The null check skips data
        // that arrives after the replacement was dropped.
        QString writeError;
        if (replacement && !replacement->write(reply->readAll(), &writeError)) {
            refuse(QStringLiteral("无法写入更新文件: ") + writeError);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // The total is -1 when the reply carries no length; the announced one then stays as the
        // maximum.
        if (total > 0)
            shown.progressMaximum = total;
        shown.progressValue = received;
        show();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { downloadEnded(reply); });
}

void UpdateRun::downloadEnded(QNetworkReply* reply) {
    reply->deleteLater();
    if (cancelled || !isRunning)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        refuse(QStringLiteral("下载更新文件失败: ") + failureText(reply) + u' ' + kInstalledStays);
        return;
    }
    QString error;
    // Takes what is still buffered in the reply before the length is compared. The replacement
    // exists here, since cancel() and refuse(), which drop it, also end the run.
    if (!replacement->write(reply->readAll(), &error)) {
        refuse(QStringLiteral("无法写入更新文件: ") + error);
        return;
    }
    if (replacement->written() != announcedLength) {
        refuse(QStringLiteral("更新文件下载不完整: 收到 %1 字节, 应为 %2 字节. ")
                   .arg(replacement->written())
                   .arg(announcedLength) +
               kInstalledStays);
        return;
    }
    shown.rowStatus = QStringLiteral("下载完成,后续处理...");
    show();
    QNetworkReply* signature = get(kSignaturePath);
    connect(signature, &QNetworkReply::finished, this, [this, signature] { signatureAnswered(signature); });
}

void UpdateRun::signatureAnswered(QNetworkReply* reply) {
    reply->deleteLater();
    if (cancelled || !isRunning)
        return;
    if (reply->error() == QNetworkReply::ContentNotFoundError) {
        refuse(QStringLiteral("更新文件没有签名, 不能安装. ") + kInstalledStays);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        refuse(QStringLiteral("无法下载更新文件的签名: ") + failureText(reply) + u' ' + kInstalledStays);
        return;
    }
    const QByteArray signature = reply->readAll();
    // The view points into the mapping held by the replacement, so it must not be used after
    // install() or refuse().
    const QByteArrayView file = replacement->contents();
    if (file.isNull()) {
        refuse(QStringLiteral("无法读取下载的更新文件. ") + kInstalledStays);
        return;
    }
    if (!UpdateSignature::verify(file, signature, settings.publicKey)) {
        refuse(QStringLiteral("更新文件的签名无效, 不能安装. ") + kInstalledStays);
        return;
    }
    // A genuine but older release served under a newer number would be a downgrade.
    const QString fileVersion = ReadVersionRecord(file);
    if (ProgramVersionNumber::parse(fileVersion) != ProgramVersionNumber::parse(serverVersion)) {
        refuse(QStringLiteral("更新文件的版本(%1)与服务器公布的版本(%2)不符, 不能安装. ").arg(fileVersion, serverVersion) +
               kInstalledStays);
        return;
    }
    QString error;
    if (!replacement->install(&error)) {
        refuse(QStringLiteral("无法替换程序文件: ") + error + u' ' + kInstalledStays);
        return;
    }
    finish(Outcome::Installed, QString());
}

void UpdateRun::refuse(const QString& reason) {
    replacement.reset(); // the written file goes, the installed program stays
    shown.rowStatus = QStringLiteral("失败");
    shown.headline = QStringLiteral("在线升级没有完成.");
    shown.status = reason;
    finish(Outcome::Refused, reason);
}

void UpdateRun::finish(Outcome outcome, const QString& message) {
    if (!isRunning)
        return;
    // Cleared before the signals go out, so a slot sees running() as false and a second finish()
    // for the same run returns above.
    isRunning = false;
    QString told = message;
    switch (outcome) {
    case Outcome::Installed:
        shown.progressValue = shown.progressMaximum;
        shown.rowStatus = QStringLiteral("完成");
        shown.headline = shown.status = QStringLiteral("执行在线升级完毕.");
        shown.progressShown = false;
        break;
    case Outcome::UpToDate:
        // Replaces the empty message from versionAnswered(), then shares the display code below.
        told = QStringLiteral("您的计算机的\"%1\"软件及组件都是最新的，没有可升级文件．").arg(kProductName);
        [[fallthrough]];
    case Outcome::NoServer:
        shown.headline = QStringLiteral("感谢使用%1-在线升级．").arg(kProductName);
        shown.status = told;
        shown.progressShown = false;
        break;
    case Outcome::Refused:
        break;
    }
    show();
    emit ended(outcome, told);
}

// A time-out of 30000 ms reads as 30 seconds and 1500 ms as 1.5, since the division is done in
// floating point.
QString UpdateRun::failureText(QNetworkReply* reply) const {
    // Our own abort is a cancel; any other abort is the transfer time-out.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("服务器在 %1 秒内没有应答.").arg(settings.timeoutMs / 1000.0);
    return reply->errorString();
}

void UpdateRun::show() {
    emit displayChanged();
}
