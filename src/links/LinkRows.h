#pragma once
// The rows of the link window's list and how they are read from `TB_URL`.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One link as the list shows it (every value trimmed) plus its key.
struct LinkRow {
    qint64 uniqid = 0;
    bool checked = true;
    QString mainCode; // "主商家编码"
    QString numIid;
    QString title;
    QString detailUrl;
    QString status; // "销售中", "已下架" or the stored value
    QString nick;
};

// The six columns, in list order.
enum LinkColumn { MainCodeColumn, NumIidColumn, TitleColumn, UrlColumn, StatusColumn, NickColumn };
const QStringList& LinkColumnCaptions();
// The six shown values of a row, in column order.
QStringList LinkRowTexts(const LinkRow& row);

// The code a link is known by: empty when `outer_id2` holds "null", else `outer_id2` when it is
// not empty, else `outer_id` (all trimmed).
QString MainMerchantCode(const QString& outerId, const QString& outerId2);
// "onsale" → "销售中", "instock" → "已下架", anything else unchanged.
QString ApproveStatusText(const QString& status);

struct LinkFilter {
    int mode = 0;
    QStringList groups;              // checked group names; none = every group of the mode
    QString keyword;                 // "%" and "_" keep their wildcard meaning
    bool missingInOtherMode = false; // only links whose codes the other mode lacks
};

// The links the filter lets through, ordered by `outer_id`. Throws SqlError.
QList<LinkRow> ReadLinks(const QSqlDatabase& db, const LinkFilter& filter);
// Links of the mode, whatever their group. Throws SqlError.
int CountLinks(const QSqlDatabase& db, int mode);
