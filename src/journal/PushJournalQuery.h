#pragma once
// What the journal window reads: the runs newest first with their counts, the entries of a run,
// and the entries of every run whose item id or merchant code holds a text.
#include "store/StockMode.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct PushRunSummary {
    qint64 id = 0;
    QString startTime;
    QString kind;      // stored word: stock, price, listing, delisting
    QString account;
    QString startedBy; // click or plan
    int ok = 0;
    int failed = 0;
    int unknown = 0;   // unknown, or still pending
};

struct PushEntryRow {
    QString runStartTime;
    QString kind;
    QString numIid;
    QString skuId;
    QString outerId;
    QString oldValue;
    QString newValue;
    StockMode mode = StockMode::Full;
    QString outcome; // stored word
    QString detail;
    QString sentTime;
    QString answeredTime;
    int call = 0; // the request of the run that sent it, counted from 1 (rows of one call share it)
};

// Throw SqlError.
QList<PushRunSummary> ReadPushRuns(const QSqlDatabase& db);
// One run with its counts; nullopt when it is not in the journal.
std::optional<PushRunSummary> ReadPushRun(const QSqlDatabase& db, qint64 run);
QList<PushEntryRow> ReadPushEntries(const QSqlDatabase& db, qint64 run);
// Entries whose item id or merchant code contains `text` (letter case ignored), newest run first.
QList<PushEntryRow> SearchPushEntries(const QSqlDatabase& db, const QString& text);

// What a run did, in a line for the status bar: "已上传 164 个SKU, 3 个失败".
QString PushRunOutcomeText(const PushRunSummary& run);
