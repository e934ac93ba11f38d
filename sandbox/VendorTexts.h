#pragma once
// What the vendor's two small web services answer: the allowance text of each account
// ("/OrvelloPDR/getflow.asp") and the notice ("/ORVTIPS.asp"). Kept in the catalogue, so that a
// reset returns to the texts it was loaded with.
#include <QJsonObject>
#include <QMap>
#include <QString>

struct VendorTexts {
    QMap<QString, QString> allowance; // account name → its text; "" is a text too (an empty answer)
    QString defaultAllowance = QStringLiteral("1000000次"); // for an account not in the map
    QString notice = QStringLiteral("欢迎使用岚雀淘宝库存同步助手，新版本已支持按商品批量上传库存。");

    QString allowanceOf(const QString& account) const { return allowance.value(account, defaultAllowance); }

    // Merges {"allowance": {"name": "text" or null to remove, …}, "defaultAllowance": …, "notice": …}
    // (each key optional). Nothing changes when a value is bad; `error` then names it under `place`.
    bool merge(const QJsonObject& changes, const QString& place, QString* error);
    QJsonObject toJson() const;
};
