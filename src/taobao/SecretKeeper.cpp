/*
 * Stores a secret in the desktop keyring and falls back to a file when the keyring is switched
 * off, fails or stays silent. Reading tries the two in the same order, and forgetting clears both.
 * The keyring library works asynchronously, so each job runs through one helper that waits in a
 * local event loop and turns the outcome into a text, where empty means success. Other events of
 * the program are delivered during that wait.
 */
#include "taobao/SecretKeeper.h"

#include "common/DebugLog.h"
#include "common/OwnerOnlyFiles.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
// Setting the variable to any text, even "0", turns the keyring off; unset or empty leaves it on.
bool keyringEnabled = qEnvironmentVariableIsEmpty("ORVELLO_NO_KEYRING");
// A keyring that does not answer must not hold up a login or a run for long.
constexpr int kKeyringWaitMs = 5000;

// The keyring's failure in the seller's words; the library's own (English) text goes to the debug
// pane, where it helps whoever looks into it.
QString keyringFailure(const QKeychain::Job& job) {
    if (!job.errorString().isEmpty())
        DebugLog::instance().append(QStringLiteral("keyring: ") + job.errorString());
    switch (job.error()) {
    case QKeychain::EntryNotFound: return QStringLiteral("系统钥匙串中没有这项记录");
    case QKeychain::CouldNotDeleteEntry: return QStringLiteral("无法从系统钥匙串删除这项记录");
    case QKeychain::AccessDeniedByUser: return QStringLiteral("访问系统钥匙串被拒绝");
    case QKeychain::AccessDenied: return QStringLiteral("没有访问系统钥匙串的权限");
    case QKeychain::NoBackendAvailable: return QStringLiteral("系统中没有可用的钥匙串服务");
    case QKeychain::NotImplemented: return QStringLiteral("本系统不支持钥匙串");
    default: return QStringLiteral("钥匙串服务报告了未知错误");
    }
}

// Runs `job` to its end; the keyring's error text, empty when it succeeded.
QString runJob(QKeychain::Job& job) {
    // The jobs are local variables of the callers and are still asked for their error and text
    // afterwards, so they must not delete themselves on finishing.
    job.setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job.start();
    // A job may finish inside start(); quitting a loop that is not running yet has no effect, and
    // exec() would then sit out the full wait.
    if (!finished)
        loop.exec();
    if (!finished)
        return QStringLiteral("系统钥匙串没有响应");
    if (job.error() == QKeychain::NoError)
        return {};
    return keyringFailure(job);
}

} // namespace

void SecretKeeper::setKeyringEnabled(bool enabled) {
    keyringEnabled = enabled;
}

// The cleaned path gives one spelling per folder, so a trailing slash does not lead to another set
// of entries. Changing this text would make the entries already kept unreachable.
QString SecretKeeper::programService() {
    return QStringLiteral("Orvello ") + QDir::cleanPath(ProgramFolder::path());
}

KeptSecret SecretKeeper::keep(const SecretPlace& place, const QString& secret) {
    KeptSecret kept;
    if (secret.isEmpty()) {
        kept.reason = QStringLiteral("没有要保存的内容");
        return kept;
    }
    if (keyringEnabled) {
        QKeychain::WritePasswordJob job(place.service);
        job.setKey(place.key);
        job.setTextData(secret);
        kept.reason = runJob(job);
        if (kept.reason.isEmpty()) {
            // A file left from an earlier fallback would be returned by read() whenever the
            // keyring fails later.
            QFile::remove(place.file);
            kept.place = KeptSecret::Place::Keyring;
            return kept;
        }
    } else {
        kept.reason = QStringLiteral("已设置 ORVELLO_NO_KEYRING");
    }
    // The keyring's reason stays in the result even when the file takes the secret; only a failed
    // write replaces it.
    if (OwnerOnlyFiles::write(place.file, secret.toUtf8())) {
        kept.place = KeptSecret::Place::File;
    } else {
        kept.reason = QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(place.file);
    }
    return kept;
}

std::optional<QString> SecretKeeper::read(const SecretPlace& place, QString* reason) {
    if (keyringEnabled) {
        QKeychain::ReadPasswordJob job(place.service);
        job.setKey(place.key);
        const QString failure = runJob(job);
        if (failure.isEmpty() && !job.textData().isEmpty())
            return job.textData();
        // A keyring that holds no such entry answers with an error of its own.
        if (reason)
            *reason = job.error() == QKeychain::EntryNotFound ? QString() : failure;
    }
    // Reached also when the keyring answered with an empty text. The reason set above remains even
    // if the file then supplies the secret.
    QFile file(place.file);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Whitespace around the text is dropped, and a file holding nothing else counts as no secret.
    const QString secret = QString::fromUtf8(file.readAll()).trimmed();
    if (secret.isEmpty())
        return std::nullopt;
    return secret;
}

void SecretKeeper::forget(const SecretPlace& place) {
    if (keyringEnabled) {
        QKeychain::DeletePasswordJob job(place.service);
        job.setKey(place.key);
        runJob(job);
    }
    QFile::remove(place.file);
}
