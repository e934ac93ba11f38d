#pragma once
// Increments whose outcome nobody knows: incremental stock requests still pending (the program
// ended under them) or unknown (the answer was lost, or did not confirm them), that the seller has
// not settled yet. Such a SKU is never pushed again until settled: the increment may already be in
// the shop, and sending it again would add it twice.
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct OpenDoubt {
    qint64 entry = 0;
    QString account;
    QString numIid;
    QString skuId;
    QString outerId;
    QString increment;   // the quantity the request added
    QString before;      // the shop's quantity before it, as far as the program knew
    QString sentTime;
    // The shop's quantity from a target download stored after the request; empty without one.
    QString shopNow;
};

// The open doubts of `account` (every account when empty), oldest first. Throws SqlError.
QList<OpenDoubt> ReadOpenDoubts(const QSqlDatabase& db, const QString& account = {});
// The seller looked at the shop: the increment was applied (the row counts as pushed, and the
// store keeps a fresh download's quantity or else takes the increment) or was not (the row is to
// push again). Throws SqlError.
void SettleDoubt(const QSqlDatabase& db, const OpenDoubt& doubt, bool applied);
// How a doubt reads in messages: "商品数字ID 1, SKUID 2 (UP01): 增量 +3, 发送于 2024/01/02 03:04:05",
// and after a fresh download "; 重新下载后店铺库存 13 (发送前 10, 生效后应为 13)".
QString DoubtLine(const OpenDoubt& doubt);
// The key a list row is matched by.
QString DoubtKey(const QString& numIid, const QString& skuId);

inline const QString kUnknownOutcomeMark = QStringLiteral("结果未知, 请核对店铺");
// What a held-back row's title begins with in the list.
inline const QString kUnknownOutcomeTitleMark = QStringLiteral("【结果未知, 请核对店铺】");
