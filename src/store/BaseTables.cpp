/*
 * Builds the base tables a store lacks from a list of names and column definitions.
 * createMissingBaseTables() walks that list, skips each table already present and, for the rest,
 * runs the create statement and then the inserts for its starting rows. A present table is left as
 * it is, even if its columns differ from the list.
 */
#include "store/BaseTables.h"

#include "store/Catalogue.h"
#include "store/Parameter.h"
#include "store/SchemaText.h"
#include "store/SqlRun.h"

#include <QStringList>

namespace {
struct BaseTable {
    const char* name;
    // Complete column definitions in SQL, joined with commas into the create statement.
    QStringList columns;
};

QList<BaseTable> baseTables() {
    // Ten columns shared by TB_Source and TB_Object. With its identity, bCheck and nick, TB_Source
    // gets 13 columns; TB_Object also gets 13, with UserID ahead of the shared ones instead of
    // nick after them.
    const QStringList itemColumns = {
        textColumn("title", 128),       textColumn("outer_id", 128), textColumn("color", 256),
        textColumn("sku", 256),         textColumn("outer_id_sku", 128), intColumn("num"),
        moneyColumn("price"),           textColumn("num_iid", 128),  textColumn("sku_id", 128),
        textColumn("approve_status", 24)};
    return {
        {"TB_Source", QStringList{identityColumn(), bitColumn("bCheck", 1)} + itemColumns +
                          QStringList{textColumn("nick", 128)}},
        {"TB_Object", QStringList{identityColumn(), bitColumn("bCheck", 1), textColumn("UserID", 128)} +
                          itemColumns},
        {"TB_URL",
         {identityColumn(), intColumn("uGroup"), bitColumn("bCheck", 1), textColumn("num_iid", 128),
          textColumn("detail_url", 256), textColumn("title", 128), textColumn("nick", 128),
          textColumn("outer_id", 128), textColumn("outer_id2", 128), textColumn("approve_status", 24)}},
        {"TB_Groups", {identityColumn(), textColumn("GroupName", 128)}},
        {"_Account",
         {identityColumn(), textColumn("UserName", 128), textColumn("Password", 256), textColumn("remark", 256)}},
        {"_AppKey", {bitColumn("bCheck", 0), textColumn("appkey", 64), textColumn("AppSecret", 64)}},
        {"_Parameter", {intColumn("NM"), textColumn("ParaValue", 4000), textColumn("ParaDesc", 128)}},
    };
}

// The rows a delivered database holds; the user interface starts from these values.
void insertDeliveredRows(const QSqlDatabase& db, const QString& table) {
    // Tables other than these two start empty.
    if (table == QLatin1String("_AppKey")) {
        runSql(db, QStringLiteral("insert into _AppKey(bCheck,appkey,AppSecret) values(0,'','')"));
    } else if (table == QLatin1String("_Parameter")) {
        const QList<std::pair<Parameter, QString>> rows = {
            {Parameter::SourceDownloadTime, ""},
            {Parameter::TargetUpdateTime, ""},
            {Parameter::LastAccount, ""},
            {Parameter::SourceLinkGroups, ""},
            {Parameter::SourceShopSearchAddress, ""},
            {Parameter::SourceShopSearchKeyword, ""},
            {Parameter::SyncInterval, "10"},
            {Parameter::SyncDownloadStep, "1"},
            {Parameter::SyncUploadStep, "1"},
            {Parameter::StockMode, "0"},
            {Parameter::StockUploadByItem, "1"},
            {Parameter::AssociationMode, "0"},
        };
        // SyncInterval, for example, becomes NM 100 with ParaValue 10. A parameter not in the
        // list, such as ShortSku, gets no row here.
        for (const auto& [parameter, value] : rows)
            runSql(db, QStringLiteral("insert into _Parameter(NM,ParaValue,ParaDesc) values(?,?,'')"),
                   {parameterCode(parameter), value});
    }
}
} // namespace

void createMissingBaseTables(const QSqlDatabase& db) {
    for (const BaseTable& table : baseTables()) {
        const QString name = QString::fromLatin1(table.name);
        if (tableExists(db, name))
            continue;
        // Table and rows are committed together: a later run skips a table that exists, so one
        // left without its rows would never get them.
        Transaction tx(db);
        runSql(db, QStringLiteral("create table %1 (%2)").arg(name, table.columns.join(QStringLiteral(", "))));
        insertDeliveredRows(db, name);
        tx.commit();
    }
}
