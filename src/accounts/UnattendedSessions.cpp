#include "accounts/UnattendedSessions.h"

#include "common/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
bool keyringEnabled = qEnvironmentVariableIsEmpty("ORVELLO_NO_KEYRING");
// A keyring that does not answer must not hold up a login or a run for long.
constexpr int kKeyringWaitMs = 5000;

QString serviceName() {
    return QStringLiteral("Orvello ") + QDir::cleanPath(ProgramFolder::path());
}

// Runs `job` to its end; the keyring's error text, empty when it succeeded.
QString runJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    if (!finished)
        return QStringLiteral("系统钥匙串没有响应");
    if (job.error() == QKeychain::NoError)
        return {};
    return job.errorString().isEmpty() ? QStringLiteral("系统钥匙串不可用") : job.errorString();
}

bool writeOwnerOnlyFile(const QString& path, const QString& text) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile::setPermissions(QFileInfo(path).absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file gets the owner-only rights before the key is written into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text.toUtf8());
    return file.commit();
}
} // namespace

void UnattendedSessions::setKeyringEnabled(bool enabled) {
    keyringEnabled = enabled;
}

QString UnattendedSessions::fileOf(const QString& account) {
    const QByteArray name = QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return ProgramFolder::path() + QStringLiteral("unattended/") + QString::fromLatin1(name) + QStringLiteral(".session");
}

KeptSession UnattendedSessions::keep(const QString& account, const QString& sessionKey) {
    KeptSession kept;
    if (account.isEmpty() || sessionKey.isEmpty()) {
        kept.reason = QStringLiteral("没有已登录的会话");
        return kept;
    }
    if (keyringEnabled) {
        QKeychain::WritePasswordJob job(serviceName());
        job.setKey(account);
        job.setTextData(sessionKey);
        kept.reason = runJob(job);
        if (kept.reason.isEmpty()) {
            QFile::remove(fileOf(account));
            kept.place = KeptSession::Place::Keyring;
            return kept;
        }
    } else {
        kept.reason = QStringLiteral("已设置 ORVELLO_NO_KEYRING");
    }
    if (writeOwnerOnlyFile(fileOf(account), sessionKey)) {
        kept.place = KeptSession::Place::File;
    } else {
        kept.reason = QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(fileOf(account));
    }
    return kept;
}

std::optional<QString> UnattendedSessions::read(const QString& account) {
    if (keyringEnabled) {
        QKeychain::ReadPasswordJob job(serviceName());
        job.setKey(account);
        if (runJob(job).isEmpty() && !job.textData().isEmpty())
            return job.textData();
    }
    QFile file(fileOf(account));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString key = QString::fromUtf8(file.readAll()).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

void UnattendedSessions::forget(const QString& account) {
    if (keyringEnabled) {
        QKeychain::DeletePasswordJob job(serviceName());
        job.setKey(account);
        runJob(job);
    }
    QFile::remove(fileOf(account));
}
