// Storing a target download at a shop's size: 2,000 item answers of 20 items × 5 SKUs (200,000 rows)
// in the platform's XML form, into a store that holds the account's previous download (as many
// rows) and 200,000 target links. Each answer is flattened, parsed and checked the way the download
// checks it (the items asked for, whether it stores whole); answers that come quickly are stored in
// groups, one transaction each, the first group deleting the account's old rows and marking the
// data incomplete, the links refreshed. Against the floor: the old rows deleted and the same rows
// inserted by one prepared statement, in one transaction through SQLite's C API.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "bench/IngestFloor.h"
#include "bench/IngestShop.h"
#include "downloads/ItemResponseParser.h"
#include "downloads/ItemRowStore.h"
#include "downloads/TargetDownload.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "taobao/ResponseParsing.h"

#include <QElapsedTimer>
#include <QSet>
#include <algorithm>

namespace {
constexpr int kFullAnswers = 2000;
constexpr int kFullLinks = 200000;
constexpr int kRuns = 5;

int accountRows() {
    return scalarSql(appDb(), QStringLiteral("select count(*) from TB_Object where UserID=?"), {kIngestShop})
        .toInt();
}

// The ids of `requestedIds` that none of `items` holds.
QStringList unansweredIds(const QList<ParsedItem>& items, const QString& requestedIds) {
    QSet<QString> answered;
    for (const ParsedItem& item : items)
        answered.insert(item.numIid);
    QStringList missing;
    for (const QString& id : requestedIds.split(u',', Qt::SkipEmptyParts)) {
        if (!answered.contains(id.trimmed()))
            missing << id.trimmed();
    }
    return missing;
}

// The download's work from the first answer to the last, as when the answers come quickly.
ReplaceTimes ownRun(const QList<ItemAnswer>& answers) {
    QSqlDatabase db = appDb();
    const ItemStoreOptions options{ItemTable::Target, kIngestShop, false, {}};
    ReplaceTimes times;
    QStringList unanswered;
    QList<QList<ParsedItem>> waiting;
    bool oldRowsReplaced = false;
    QElapsedTimer timer;
    timer.start();
    for (qsizetype a = 0; a < answers.size(); ++a) {
        QList<ParsedItem> items = ParseItemLines(FlattenXml(answers[a].xml), true);
        unanswered += unansweredIds(items, answers[a].requestedIds);
        const bool whole = StoresWhole(items, options);
        waiting.append(std::move(items));
        // An answer that would stop the store, the last one and a full group are stored at once.
        if (whole && a + 1 < answers.size() && waiting.size() < kAnswersPerTransaction)
            continue;
        ItemStoreOptions group = options;
        if (!oldRowsReplaced) {
            // What the target download does before the first group's rows.
            group.beforeRows = [&db, &times] {
                QElapsedTimer deleting;
                deleting.start();
                RemoveOldTargetRows(db, kIngestShop);
                times.deleteMs = deleting.nsecsElapsed() / 1e6;
            };
            oldRowsReplaced = true;
        }
        const ItemStoreOutcome outcome = StoreItemAnswers(db, std::exchange(waiting, {}), group);
        if (outcome.kind != ItemStoreOutcome::Stored)
            qFatal("the answers were not stored: %s", qPrintable(outcome.error));
    }
    times.totalMs = timer.nsecsElapsed() / 1e6;
    if (!unanswered.isEmpty())
        qFatal("the answers lack %d items asked for", int(unanswered.size()));
    return times;
}

// A run must replace the account's previous download, not fill an empty table.
void expectPreviousDownload(int rows) {
    if (accountRows() != rows)
        qFatal("the store holds %d rows of the account before the run, not %d", accountRows(), rows);
}

QString withDelete(const ReplaceTimes& times) {
    return QStringLiteral("%1 (the old rows' delete %2, %3%)")
        .arg(ms(times.totalMs), ms(times.deleteMs))
        .arg(qRound(100 * times.deleteMs / times.totalMs));
}
} // namespace

void benchIngest() {
    BenchFolder folder;
    const int answerCount = scaled(kFullAnswers);
    // Every item of the shop is linked, whatever the scale.
    const int links = std::max(scaled(kFullLinks), answerCount * kItemsPerAnswer);
    AddTargetLinks(links);
    const QList<ItemAnswer> answers = ShopAnswers(answerCount);
    const QList<FloorRow> rows = FloorRows(answers);
    const int downloadRows = int(rows.size());

    // The account's previous download: the same answers stored once. Every run, the program's and
    // the floor's, leaves the store holding a download of the account, so each starts as a
    // seller's download does, from the one before it.
    ownRun(answers);
    ReplaceTimes own{1e12, 0}, floor{1e12, 0};
    int ownStored = 0, floorStored = 0;
    for (int run = 0; run < kRuns; ++run) {
        expectPreviousDownload(downloadRows);
        const ReplaceTimes ownTimes = ownRun(answers);
        if (ownTimes.totalMs < own.totalMs)
            own = ownTimes;
        ownStored = accountRows();
        expectPreviousDownload(downloadRows);
        const ReplaceTimes floorTimes = ReplaceAtFloor(rows);
        if (floorTimes.totalMs < floor.totalMs)
            floor = floorTimes;
        floorStored = accountRows();
    }
    printRatio(
        QStringLiteral("ingest: %1 answers × %2 items × %3 SKUs replace the account's %4 rows in a store "
                       "with %5 links, own (flatten, parse, check, delete, store, refresh links) %6 "
                       "for %7 rows, floor (C API, one delete and one prepared insert, one "
                       "transaction) %8 for %9 rows, best of %10, goal at most 2")
            .arg(answerCount)
            .arg(kItemsPerAnswer)
            .arg(kSkusPerItem)
            .arg(downloadRows)
            .arg(links)
            .arg(withDelete(own))
            .arg(ownStored)
            .arg(withDelete(floor))
            .arg(floorStored)
            .arg(kRuns),
        own.totalMs / floor.totalMs);
}
