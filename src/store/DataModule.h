#pragma once
// Start-up of the local store: open the database file below the program folder, then bring
// its schema up to date. Reports failures through the dialog seam.
#include <QString>

// Opens and upgrades. On an open failure shows the "错误" box with the engine's text and
// returns false (the program ends). An upgrade failure is shown under the application title
// and the program goes on with the schema it has.
bool OpenDataModule(const QString& databaseFile);

// "对本机数据库进行优化...": asks, then creates the primary indexes where missing.
void OptimiseDatabaseCommand();
// "安装 SQLCE 动态库(dll) ...": nothing to register on this engine; tells the user as before.
void InstallDriverCommand();
