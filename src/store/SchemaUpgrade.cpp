#include "store/SchemaUpgrade.h"

#include "common/TextHelpers.h"
#include "store/Catalogue.h"
#include "store/Parameter.h"
#include "store/ParameterStore.h"
#include "store/SchemaText.h"
#include "store/SqlRun.h"

#include <functional>

namespace {
void addColumnIfMissing(const QSqlDatabase& db, const char* table, const char* column, const QString& declaration) {
    if (columnExists(db, QLatin1String(table), QLatin1String(column)))
        return;
    runSql(db, QStringLiteral("alter table %1 add %2").arg(QLatin1String(table), declaration));
}

void createTableIfMissing(const QSqlDatabase& db, const char* table, const QStringList& columns) {
    if (tableExists(db, QLatin1String(table)))
        return;
    runSql(db, QStringLiteral("create table %1 (%2)").arg(QLatin1String(table), columns.join(QStringLiteral(", "))));
}

void createIndexIfMissing(const QSqlDatabase& db, const IndexDefinition& index) {
    if (indexExists(db, QLatin1String(index.name)))
        return;
    runSql(db, QStringLiteral("create index %1 on %2(%3)")
                   .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(index.columns)));
}

// The push journal: runs, and the requests of each.
QStringList pushRunColumns() {
    return {QStringLiteral("RunId integer primary key autoincrement"), textColumn("StartTime", 32),
            textColumn("Kind", 16), textColumn("Account", 128), textColumn("StartedBy", 16)};
}

// The alerts, their sends to the chat robots (an outbox that outlives the program), and the
// cycles in a row each account failed.
QStringList alertColumns() {
    return {QStringLiteral("AlertId integer primary key autoincrement"), textColumn("Kind", 16),
            textColumn("Account", 128), intColumn("RaisedMs"), intColumn("LastMs"), textColumn("Title", 256),
            textColumn("Details", 4000), intColumn("RunId"), intColumn("Repeats"), intColumn("RepeatsBefore"),
            bitColumn("IsRead", 0)};
}

QStringList alertSendColumns() {
    return {QStringLiteral("SendId integer primary key autoincrement"), intColumn("AlertId"), textColumn("Robot", 16),
            textColumn("State", 16), intColumn("Attempts"), intColumn("NextMs"), textColumn("LastError", 512)};
}

QStringList pushEntryColumns() {
    return {identityColumn(),
            intColumn("RunId"),
            textColumn("num_iid", 128),
            textColumn("sku_id", 128),
            textColumn("properties", 256),
            textColumn("outer_id", 128),
            textColumn("OldValue", 64),
            textColumn("NewValue", 64),
            intColumn("Mode"),
            textColumn("Outcome", 16),
            textColumn("Detail", 512),
            textColumn("SentTime", 32),
            textColumn("AnsweredTime", 32)};
}

QStringList stockColumns() {
    return {textColumn("outer_id", 128), textColumn("color", 256), textColumn("sku", 256),
            textColumn("outer_id_sku", 128), intColumn("num"), identityColumn()};
}

QStringList inventoryColumns() {
    return {bitColumn("bcheck", 1),
            textColumn("title", 128),
            textColumn("outer_id", 128),
            textColumn("color", 256),
            textColumn("sku", 256),
            textColumn("outer_id_sku", 128),
            intColumn("num"),
            moneyColumn("Price"),
            textColumn("num_iid", 128),
            textColumn("sku_id", 128),
            textColumn("approve_status", 24),
            textColumn("nick", 128),
            QStringLiteral("delist_time datetime"),
            textColumn("has_showcase", 128),
            QStringLiteral("list_time datetime"),
            intColumn("valid_thru"),
            textColumn("seller_cids", 64),
            identityColumn()};
}

QStringList promotionColumns() {
    return {QStringLiteral("start_time datetime"), QStringLiteral("end_time datetime"),
            textColumn("promotion_id", 128),      textColumn("name", 128),
            textColumn("descr", 128),             textColumn("sku_id", 128),
            moneyColumn("Price"),                 identityColumn()};
}

int readOrCreateHideNonUnique(const QSqlDatabase& db) {
    const int code = parameterCode(Parameter::HideNonUnique);
    const QVariant value =
        scalarSql(db, QStringLiteral("select ParaValue from _Parameter where NM=?"), {code});
    if (!value.isValid()) {
        runSql(db, QStringLiteral("insert into _Parameter(NM,ParaValue,ParaDesc) values(?,'0',?)"),
               {code, QStringLiteral("不显示不是唯一关联值的宝贝")});
        return 0;
    }
    // A value that is not a number counts as "off" rather than stopping the start.
    return value.toString().trimmed().toInt();
}

void addGroupTag(const QSqlDatabase& db) {
    if (columnExists(db, QStringLiteral("TB_Groups"), QStringLiteral("Tag")))
        return;
    runSql(db, QStringLiteral("alter table TB_Groups add %1").arg(intColumn("Tag")));
    runSql(db, QStringLiteral("insert into TB_Groups(Tag,GroupName) values(1,?)"), {QStringLiteral("默认组")});
    runSql(
        db, QStringLiteral("insert into _Parameter(NM,ParaValue,ParaDesc) values(?,?,?)"),
        {parameterCode(Parameter::TargetLinkGroups), QStringLiteral("默认组"), QStringLiteral("URL分组2")});
}
} // namespace

const QList<IndexDefinition>& indexDefinitions() {
    static const QList<IndexDefinition> all = {
        {"IX_Source_01", "TB_Source", "outer_id, color, sku"},
        {"IX_Source_02", "TB_Source", "sku"},
        {"IX_Source_03", "TB_Source", "outer_id, color, sku, outer_id_sku"},
        {"IX_Source_04", "TB_Source", "outer_id, outer_id_sku"},
        {"IX_Source_05", "TB_Source", "outer_id, color, outer_id_sku"},
        {"IX_Source_06", "TB_Source", "oldcode, color, sku"},
        {"IX_Source_07", "TB_Source", "oldcode, color"},
        {"IX_Source_08", "TB_Source", "oldcode, sku"},
        {"IX_Object_01", "TB_Object", "outer_id, color, sku"},
        {"IX_Object_02", "TB_Object", "sku"},
        {"IX_Object_03", "TB_Object", "outer_id, color, sku, outer_id_sku"},
        {"IX_Object_04", "TB_Object", "outer_id, outer_id_sku"},
        {"IX_Object_05", "TB_Object", "outer_id, color, outer_id_sku"},
        {"IX_Object_06", "TB_Object", "oldcode, color, sku"},
        {"IX_Object_07", "TB_Object", "oldcode, color"},
        {"IX_Object_08", "TB_Object", "oldcode, sku"},
        {"IX_Source_Tmp_01", "TB_Source_Tmp", "PKValue"},
        {"IX_Object_Tmp_01", "TB_Object_Tmp", "PKValue"},
        // Looking items up by id: the downloads refresh links and apply custom codes by item id, the
        // link windows and the listing download ask whether an item is linked. Without these each
        // lookup reads the whole table, and a download grows with the square of the shop's size.
        {"IX_URL_01", "TB_URL", "Tag, num_iid"},
        {"IX_Source_09", "TB_Source", "num_iid"},
        {"IX_Object_09", "TB_Object", "num_iid"},
        // A target download replaces one account's rows: without this its delete reads the table.
        // With the item id, a lookup of one item of one account finds it here whichever column the
        // planner starts from. Statements that read a whole account write "+UserID": a scan of the
        // table in order is faster than this index's lookups, and keeps their plans as they were.
        {"IX_Object_10", "TB_Object", "UserID, num_iid"},
        // The push journal's entries are read run by run.
        {"IX_PushEntry_01", "TB_PushEntry", "RunId"},
        {"IX_NoSync_01", "TB_NoSync", "num_iid, sku_id"},
    };
    return all;
}

void createPrimaryIndexes(const QSqlDatabase& db) {
    for (const IndexDefinition& index : indexDefinitions()) {
        const QString name = QLatin1String(index.name);
        const bool rowTable = name.startsWith(QLatin1String("IX_Source_")) || name.startsWith(QLatin1String("IX_Object_"));
        const int number = name.right(2).toInt();
        if (rowTable && !name.contains(QLatin1String("Tmp")) && number >= 1 && number <= 5)
            createIndexIfMissing(db, index);
    }
}

UpgradeResult upgradeSchema(const QSqlDatabase& db, const QString& relayDefaultAddress) {
    UpgradeResult result;
    auto index = [&](const char* name) {
        for (const IndexDefinition& def : indexDefinitions()) {
            if (qstrcmp(def.name, name) == 0)
                createIndexIfMissing(db, def);
        }
    };
    const QString ipDeclaration =
        QStringLiteral("IP nvarchar(64) not null default '%1' collate nocase").arg(QuoteSql(relayDefaultAddress));

    const QList<std::function<void()>> steps = {
        [&] { createTableIfMissing(db, "TB_Source_Price", {textColumn("outer_id", 128), moneyColumn("Price"), identityColumn()}); },
        [&] { addColumnIfMissing(db, "TB_Source", "sku_properties", textColumn("sku_properties", 256)); },
        [&] { addColumnIfMissing(db, "_AppKey", "IsTower", bitColumn("IsTower", 1)); },
        [&] { addColumnIfMissing(db, "_AppKey", "SelectKey", intColumn("SelectKey")); },
        [&] { addColumnIfMissing(db, "_AppKey", "IsRetry", bitColumn("IsRetry", 0)); },
        [&] { addColumnIfMissing(db, "_AppKey", "IP", ipDeclaration); },
        [&] { addColumnIfMissing(db, "TB_Source", "oldcode", textColumn("oldcode", 64)); },
        [&] { createTableIfMissing(db, "TB_Source_Stock", stockColumns()); },
        [&] { addColumnIfMissing(db, "TB_Source_Stock", "oldcode", textColumn("oldcode", 64)); },
        [&] { addColumnIfMissing(db, "TB_Object", "sku_properties", textColumn("sku_properties", 256)); },
        [&] { addColumnIfMissing(db, "TB_Object", "oldcode", textColumn("oldcode", 256)); },
        [&] { addColumnIfMissing(db, "TB_URL", "Tag", intColumn("Tag")); },
        [&] { result.hideNonUnique = readOrCreateHideNonUnique(db); },
        [&] { addGroupTag(db); },
        [&] { addColumnIfMissing(db, "TB_Source", "is_fenxiao", intColumn("is_fenxiao")); },
        [&] { addColumnIfMissing(db, "TB_Object", "is_fenxiao", intColumn("is_fenxiao")); },
        [&] {
            for (const char* name : {"IX_Source_01", "IX_Source_02", "IX_Source_03", "IX_Source_04", "IX_Source_05",
                                     "IX_Source_06", "IX_Source_07", "IX_Source_08", "IX_Object_01", "IX_Object_02",
                                     "IX_Object_03", "IX_Object_04", "IX_Object_05", "IX_Object_06", "IX_Object_07",
                                     "IX_Object_08"})
                index(name);
        },
        [&] { createTableIfMissing(db, "TB_Object_Inventory", inventoryColumns()); },
        [&] { createTableIfMissing(db, "TB_Object_Tmp", {textColumn("PKValue", 128)}); },
        [&] { createTableIfMissing(db, "TB_Source_Tmp", {textColumn("PKValue", 128)}); },
        [&] { index("IX_Source_Tmp_01"); },
        [&] { index("IX_Object_Tmp_01"); },
        [&] { createTableIfMissing(db, "TB_Source_Stock_Tmp", stockColumns()); },
        [&] { addColumnIfMissing(db, "TB_Source_Stock_Tmp", "oldcode", textColumn("oldcode", 64)); },
        [&] { createTableIfMissing(db, "TB_Source_Promotion", promotionColumns()); },
        [&] { addColumnIfMissing(db, "TB_Source", "Promo_Price", moneyColumn("Promo_Price")); },
        [&] { addColumnIfMissing(db, "TB_Object", "Promo_Price", moneyColumn("Promo_Price")); },
        [&] {
            for (const char* name : {"IX_URL_01", "IX_Source_09", "IX_Object_09"})
                index(name);
        },
        [&] { createTableIfMissing(db, "TB_PushRun", pushRunColumns()); },
        [&] { createTableIfMissing(db, "TB_PushEntry", pushEntryColumns()); },
        [&] { index("IX_PushEntry_01"); },
        [&] { createTableIfMissing(db, "TB_NoSync", {textColumn("num_iid", 128), textColumn("sku_id", 128)}); },
        [&] { index("IX_NoSync_01"); },
        // "允许无人值守运行": the account's session is kept for the unattended runner.
        [&] { addColumnIfMissing(db, "_Account", "Unattended", intColumn("Unattended")); },
        // Stock calls by item: new stores start with them on, older ones keep sending row by row.
        [&] { EnsureParameter(Parameter::StockUploadByItem, QStringLiteral("0"), QStringLiteral("按商品批量上传库存"), db); },
        // The rows one call sent share the journal entry of its first row.
        [&] { addColumnIfMissing(db, "TB_PushEntry", "CallNo", intColumn("CallNo")); },
        // The store row each request wrote, so that its undo writes back the same row.
        [&] { addColumnIfMissing(db, "TB_PushEntry", "RowId", intColumn("RowId")); },
        // How the seller settled a request whose outcome nobody knew ("applied", "not applied").
        [&] { addColumnIfMissing(db, "TB_PushEntry", "Settled", textColumn("Settled", 16)); },
        [&] { index("IX_Object_10"); },
        [&] { createTableIfMissing(db, "TB_Alert", alertColumns()); },
        [&] { createTableIfMissing(db, "TB_AlertSend", alertSendColumns()); },
        [&] { createTableIfMissing(db, "TB_CycleFailure", {textColumn("Account", 128), intColumn("InRow")}); },
    };

    for (const auto& step : steps) {
        try {
            Transaction tx(db);
            step();
            tx.commit();
        } catch (const SqlError& e) {
            result.ok = false;
            result.error = e.text();
            return result;
        }
    }
    // Written only when it changes, so an up-to-date store is still only read.
    try {
        if (scalarSql(db, QStringLiteral("pragma user_version")).toInt() < kStoreLayoutVersion)
            runSql(db, QStringLiteral("pragma user_version=%1").arg(kStoreLayoutVersion));
    } catch (const SqlError& e) {
        result.ok = false;
        result.error = e.text();
    }
    return result;
}
