#pragma once
// The numbered settings kept in table `_Parameter`. The value of each enumerator is the code stored
// in column NM, so these numbers never change: existing databases hold them.

enum class Parameter : int {
    SourceDownloadTime = 1,       // start time of the last completed source download ("yyyy/mm/dd hh:mm:ss")
    TargetUpdateTime = 2,         // start time of the last completed target download or stock upload
    LastAccount = 3,              // member name last chosen in the account drop-down
    SourceLinkGroups = 4,         // checked groups of the source link window, names joined by ","
    TargetLinkGroups = 5,         // checked groups of the target link window, names joined by ","
    ShortSku = 6,                 // "1": both downloads keep SKU texts in their short form (size only)
    SourceDataIncomplete = 7,     // "1": a source download replaced TB_Source and did not complete
    TargetDataIncomplete = 8,     // "1": a target download replaced TB_Object rows and did not complete
    SourceShopSearchAddress = 10, // shop address in the search bar of the source link intake
    SourceShopSearchKeyword = 11, // search keyword there
    SourceShopSearchType = 12,    // shop type chosen there (index of the drop-down)
    TargetShopSearchAddress = 20, // shop address in the search bar of the target link intake
    TargetShopSearchKeyword = 21, // search keyword there
    TargetShopSearchType = 22,    // shop type chosen there (index of the drop-down)
    QuantityFormula = 30,         // quantity formula: "on;multiplier;addend;round;drop units"
    PriceFormula = 31,            // price formula: "on;multiplier;addend;unused;round;drop units"
    SyncInterval = 100,           // minutes between two runs of the sync plan
    SyncDownloadStep = 101,       // "1": the sync plan downloads the source stock
    SyncUploadStep = 102,         // "1": the sync plan uploads the stock to the target shop
    StockUploadByItem = 103,      // "1": the stock upload sends an item's checked SKUs together, 20 to a call
    HideNonUnique = 200,          // "1": the comparison list leaves out rows whose association is not unique
    UnattendedFileNotice = 300,   // "1": the seller was told that runner sessions go into a file
    AlertTray = 400,              // "1": alerts show as the tray icon's balloon message
    AlertQuietMinutes = 401,      // minutes an alert of one kind and account is not sent again
    AlertFailuresInRow = 402,     // failed cycles in a row that make an alert
    AlertPushSummary = 403,       // "1": a cycle that pushed changes sends a summary
    AlertRobots = 404,            // robots switched on: words joined by "," (wecom,dingtalk,feishu,generic)
    StockMode = 9998,             // stock update mode: 0 full quantity, 1 incremental
    AssociationMode = 9999,       // association mode: which columns pair target rows with source rows (0..8)
};

// The code as stored in column NM.
constexpr int parameterCode(Parameter parameter) {
    return static_cast<int>(parameter);
}
