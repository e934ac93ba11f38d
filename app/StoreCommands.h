#pragma once
// The store's start-up and its two menu commands, with what they tell the user through the dialog
// seam. The store itself only reports outcomes (store/StoreOpening.h).
#include <QString>

// Opens and upgrades the store. When the file cannot be opened (damaged, foreign, locked, read-only)
// shows the "错误" box with the file's path and the engine's text and returns false (the program
// ends, the file untouched). A failure to create or upgrade the schema is
// shown under the application title and the program goes on with the schema it has.
bool openStoreReportingErrors(const QString& databaseFile);

// "对本机数据库进行优化...": asks, creates the primary indexes where missing, then says it is done.
void optimiseDatabaseCommand();
// "安装 SQLCE 动态库(dll) ...": this engine needs no driver; the command still reports success.
void installDriverCommand();
