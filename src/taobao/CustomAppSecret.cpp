#include "taobao/CustomAppSecret.h"

#include "common/ProgramFolder.h"
#include "store/SqlRun.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// The old text must not stay behind in the page's free space or in the log: the engine overwrites
// what it frees while secure_delete is on, and the checkpoint copies the log into the file and
// empties it (unless another program reads the store just then; its next checkpoint does).
void emptyTheColumn(const QSqlDatabase& db) {
    const QString restore =
        QStringLiteral("pragma secure_delete=") + scalarSql(db, QStringLiteral("pragma secure_delete")).toString();
    scalarSql(db, QStringLiteral("pragma secure_delete=1"));
    QString failure;
    try {
        runSql(db, QStringLiteral("update _AppKey set AppSecret=''"));
    } catch (const SqlError& e) {
        failure = e.text();
    }
    scalarSql(db, restore);
    if (!failure.isEmpty())
        throw SqlError(failure);
    QSqlQuery(db).exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
}
} // namespace

SecretPlace CustomAppSecret::place() {
    // A service of its own, apart from the sessions named by account.
    return {SecretKeeper::programService() + QStringLiteral(" App Secret"), QStringLiteral("custom"),
            ProgramFolder::path() + QStringLiteral("secrets/app.secret")};
}

KeptSecret CustomAppSecret::keep(const QString& secret) {
    return SecretKeeper::keep(place(), secret);
}

QString CustomAppSecret::moveOutOfRow(const QSqlDatabase& db, const QString& clearInRow) {
    if (clearInRow.isEmpty())
        return {};
    const KeptSecret kept = keep(clearInRow);
    if (kept.place == KeptSecret::Place::Nowhere)
        return QStringLiteral("自定义 App Secret 仍以明文保存在数据库中: 无法把它转存到系统钥匙串或文件(%1).")
            .arg(kept.reason);
    try {
        emptyTheColumn(db);
    } catch (const SqlError& e) {
        return QStringLiteral("自定义 App Secret 已转存,但无法从数据库中清除: ") + e.text();
    }
    return {};
}

QString CustomAppSecret::kept(QString* problem) {
    QString reason;
    const std::optional<QString> secret = SecretKeeper::read(place(), &reason);
    if (secret)
        return *secret;
    if (problem)
        *problem = QStringLiteral("没有读到自定义 App Key 的 App Secret%1,请在\"配置淘宝授权证书\"中重新输入.")
                       .arg(reason.isEmpty() ? QString() : QStringLiteral("(") + reason + u')');
    return {};
}
