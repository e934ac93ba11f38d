#pragma once
// Custom merchant codes of links (`TB_URL.outer_id2`): set, derive, clear and blank them.
// `outer_id2` "null" means the main merchant code was set empty on purpose. Every function that
// touches the store throws SqlError; functions over several rows run in one transaction.
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The merchant code at the end of a title: walking from the last character back, rejected
// characters and separators are skipped until the first ASCII letter or digit; from there letters,
// digits and the separators " ", "-", "/", "_" are collected up to the first other character.
// Blanks around the result are trimmed.
QString MerchantCodeFromTitle(const QString& title);

// "VX" + the key in ten digits with leading zeros.
QString GeneratedMerchantCode(qint64 uniqid);

// Another link of the same mode already carries `code` as its custom code.
bool CustomCodeTaken(const QSqlDatabase& db, int mode, qint64 uniqid, const QString& code);
// "自定义商家编码": both the downloaded and the custom code become `code`.
void StoreCustomCode(const QSqlDatabase& db, qint64 uniqid, const QString& code);

struct CustomCodeUpdate {
    qint64 uniqid = 0;
    QString code;
};
// Custom codes of several links (an empty code lets the downloaded one show again).
void StoreCustomCodes(const QSqlDatabase& db, const QList<CustomCodeUpdate>& updates);

// "清除商家编码": downloaded and custom codes emptied.
void ClearMerchantCodes(const QSqlDatabase& db, const QList<qint64>& ids);
// "选中商家编码设为空": custom code "null".
void BlankMerchantCodes(const QSqlDatabase& db, const QList<qint64>& ids);
// "选中项-批量生成主商家编码": each link gets GeneratedMerchantCode(its key).
void GenerateMerchantCodes(const QSqlDatabase& db, const QList<qint64>& ids);
// The trimmed custom code of the first source link with this title; empty when there is none.
QString SourceTitleCode(const QSqlDatabase& db, const QString& title);
