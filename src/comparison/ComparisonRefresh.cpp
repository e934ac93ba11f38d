#include "comparison/ComparisonRefresh.h"

#include "common/DebugLog.h"
#include "comparison/ComparisonSql.h"
#include "comparison/DoNotSyncMarks.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "store/JoinedTexts.h"
#include "store/OwnConnection.h"
#include "store/SqliteCursor.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
void logStatement(const SqlStatement& st) {
    if (DebugLog::instance().enabled())
        DebugLog::instance().append(st.debugText());
}

QSqlQuery exec(const QSqlDatabase& db, const SqlStatement& st) {
    logStatement(st);
    return runSql(db, st.text(), st.values);
}

struct CheckOutcome {
    bool tooManyDuplicates = false;
    qint64 targetRows = 0; // the account's rows: room for the list to start with
};

// A 128-bit fingerprint of a row's uniqueness key, built as the columns are read. Two independent
// 64-bit hashes: two different keys share a fingerprint with a chance of about 2^-128 per pair.
class KeyFingerprint {
public:
    // The columns compare without letter case, as SQLite's nocase does it: ASCII letters only.
    void add(QByteArrayView text) {
        for (char c : text)
            addByte(quint8((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c));
    }
    // Between the merchant code and the key: a byte no UTF-8 text holds.
    void addSeparator() { addByte(0xFF); }
    std::pair<quint64, quint64> value() const { return {mix(first), mix(second)}; }

private:
    void addByte(quint8 byte) {
        first = (first ^ byte) * 0x100000001b3ULL; // FNV-1a
        second = (second + byte + 1) * 0x9e3779b97f4a7c15ULL;
        second ^= second >> 29;
    }
    static quint64 mix(quint64 x) { // splitmix64's finaliser
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }
    quint64 first = 0xcbf29ce484222325ULL;
    quint64 second = 0x84222325cbf29ce4ULL;
};

// Duplicate groups beyond the allowance refuse the refresh. The rows are scanned once and their
// keys' fingerprints sorted: SQLite's GROUP BY over the key expression, and a hash table of the
// keys themselves, each cost several times the scan.
CheckOutcome checkUniqueness(const QSqlDatabase& db, const ComparisonSettings& s) {
    const SqlStatement st = uniquenessScanStatement(s);
    logStatement(st);
    SqliteCursor q(db, st.text(), st.values);
    const int keyStart = s.noMainOuterId ? 0 : 1;
    const int columns = keyStart + keyPartCount(s.mode);
    std::vector<std::pair<quint64, quint64>> keys;
    while (q.next()) {
        KeyFingerprint key;
        if (keyStart == 1) {
            key.add(q.utf8(0));
            key.addSeparator();
        }
        // The key is the parts joined without a separator, as the store's key expression joins them.
        for (int column = keyStart; column < columns; ++column)
            key.add(q.utf8(column));
        keys.push_back(key.value());
    }
    std::sort(keys.begin(), keys.end());
    qint64 duplicateGroups = 0;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i] == keys[i - 1] && (i == 1 || keys[i - 1] != keys[i - 2]))
            ++duplicateGroups;
    }
    CheckOutcome outcome;
    outcome.targetRows = qint64(keys.size());
    outcome.tooManyDuplicates = duplicateGroups > kDuplicateGroupsAllowed;
    return outcome;
}

void fillWorkTables(const QSqlDatabase& db, const ComparisonSettings& s) {
    Transaction tx(db);
    for (const SqlStatement& st : uniquenessFilterStatements(s))
        exec(db, st);
    tx.commit();
}

// The query's text fields are the row's text slots, in the same order.
static_assert(int(kTextFieldCount) == ComparisonRow::kTextSlots);

// One result row of the comparison query: numbers as numbers, the texts joined.
struct ResultRow {
    qint64 uniqid = 0;
    bool stored = false; // the target row's bCheck
    qint64 num = 0;
    double price = 0;
    int isFenxiao = 0;
    double sourcePrice = 0;
    qint64 sourceQuantity = 0;
    bool onSale = false;
    int sourceState = 0;
    QByteArray joined;
    std::array<quint32, kTextFieldCount> ends{};
};

void readRow(const SqliteCursor& q, ResultRow& r) {
    r.uniqid = q.integer(ColUniqid);
    r.stored = q.integer(ColCheck) != 0;
    r.num = q.integer(ColNum);
    r.price = q.real(ColPrice);
    r.isFenxiao = int(q.integer(ColIsFenxiao));
    r.sourcePrice = q.real(ColSourcePrice);
    r.sourceQuantity = q.integer(ColSourceQuantity);
    r.onSale = q.integer(ColOnSale) == 1;
    r.sourceState = int(q.integer(ColSourceState));
    ReadJoinedUtf8<kTextFieldCount>(q, ColTexts, r.joined, r.ends);
}

qint64 moneyUnits(double value) {
    return std::isfinite(value) && std::fabs(value) < 1e14 ? std::llround(value * 10000.0) : 0;
}

// Turns one result row into a list row; false when the row is left out ("仅显示有库存差异的宝贝"
// with both quantities ending at 0).
bool buildRow(const ComparisonSettings& s, ResultRow& r, ComparisonRow& row) {
    const qint64 sourceQuantity = s.quantityToSend(r.sourceQuantity);
    if (s.view == ViewMode::QuantityDiffers && sourceQuantity == 0 && r.num == 0)
        return false;
    const qint64 price = moneyUnits(r.price);
    const qint64 sourcePrice =
        s.price.enabled ? s.price.applyToUnits(r.sourcePrice) : moneyUnits(r.sourcePrice);
    const bool onSale = r.onSale;
    const ComparisonRow::SourceState sourceState = r.sourceState == 1   ? ComparisonRow::SourceOnSale
                                                   : r.sourceState == 2 ? ComparisonRow::SourceDelisted
                                                                        : ComparisonRow::NoSourceStatus;
    // The row keeps the joined texts as they came: its text slots are the query's text fields.
    row = ComparisonRow(std::move(r.joined), r.ends, r.uniqid);
    row.setQuantities(r.num, sourceQuantity);
    row.setPrices(price, sourcePrice);
    row.setOnSale(onSale);
    row.setSourceState(sourceState);
    row.setIcon(r.isFenxiao);

    bool checked = false;
    if (s.incremental)
        checked = r.stored;
    else if (s.kind() == SourceKind::PriceList)
        checked = sourcePrice != price;
    else
        checked = sourceQuantity != r.num;
    // Delisting and listing candidates.
    if (s.view == ViewMode::SourceDelisted)
        checked = onSale;
    else if (s.view == ViewMode::TargetDelisted)
        checked = !onSale;
    row.setChecked(checked);
    return true;
}

// A target row paired with several source rows cannot say which source counts: pushing it would
// send whichever row comes last (or, adding, every one of them), and a view that filters by
// quantity may list only one of its pairs. Such rows are marked and never checked, in every view;
// their sources go to the debug pane as "源数量 3, 源价格 30", one text per source row (the texts
// only while the pane records).
using SeveralSources = QHash<qint64, QStringList>;

SeveralSources findSeveralSources(const QSqlDatabase& db, const ComparisonSettings& s) {
    SeveralSources sources;
    const SqlStatement statement = severalSourcesStatement(s);
    if (statement.lines.isEmpty())
        return sources;
    const bool describe = DebugLog::instance().enabled();
    QSqlQuery q = exec(db, statement);
    while (q.next()) {
        QStringList& texts = sources[q.value(0).toLongLong()];
        if (!describe)
            continue;
        for (const QString& pair : q.value(1).toString().split(u',')) {
            const QString quantity = pair.section(u' ', 0, 0);
            const QString price = pair.section(u' ', 1, 1);
            texts << QStringLiteral("源数量 %1, 源价格 %2")
                         .arg(s.quantity.apply(quantity),
                              s.price.enabled ? s.price.apply(price) : moneyText(price.toDouble()));
        }
    }
    return sources;
}

// The same from the list itself, where it holds every pair: a target row listed more than once.
SeveralSources severalSourcesInList(const std::vector<ComparisonRow>& rows) {
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (const ComparisonRow& row : rows)
        ids.push_back(row.uniqid());
    // The join mostly lists the target rows in their own order already.
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    SeveralSources sources;
    for (size_t i = 1; i < ids.size(); ++i) {
        if (ids[i] == ids[i - 1])
            sources.insert(ids[i], {});
    }
    if (sources.isEmpty() || !DebugLog::instance().enabled())
        return sources;
    for (const ComparisonRow& row : rows) {
        const auto found = sources.find(row.uniqid());
        if (found != sources.end())
            found->append(QStringLiteral("源数量 %1, 源价格 %2")
                              .arg(row.text(ComparisonRow::SourceQuantity), row.text(ComparisonRow::SourcePrice)));
    }
    return sources;
}

QString sourcesText(const QStringList& sources) {
    QStringList shown;
    for (qsizetype i = 0; i < sources.size(); ++i)
        shown << QStringLiteral("源%1: ").arg(i + 1) + sources[i];
    return shown.join(QStringLiteral("; "));
}

void markSeveralSources(const SeveralSources& sources, std::vector<ComparisonRow>& rows) {
    if (sources.isEmpty())
        return;
    QSet<qint64> logged;
    for (ComparisonRow& row : rows) {
        const auto found = sources.constFind(row.uniqid());
        if (found == sources.constEnd())
            continue;
        row.setSeveralSources(true);
        row.setChecked(false);
        if (DebugLog::instance().enabled() && !logged.contains(row.uniqid())) {
            logged.insert(row.uniqid());
            DebugLog::instance().append(
                QStringLiteral("目标宝贝关联到多个源,不勾选上传: %1 %2 商品数字ID:%3 SKUID:%4 %5 %6\r\n  %7")
                    .arg(row.caption(), row.text(ComparisonRow::Title), row.text(ComparisonRow::NumIid),
                         row.text(ComparisonRow::SkuId), row.text(ComparisonRow::Color),
                         row.text(ComparisonRow::Sku), sourcesText(*found)));
        }
    }
}

// The list's rows, read straight from SQLite (not through QVariants): every row passes here.
void readRows(const QSqlDatabase& db, const ComparisonSettings& s, const std::function<void(const QString&)>& report,
              std::vector<ComparisonRow>& rows) {
    const SqlStatement statement = comparisonStatement(s);
    logStatement(statement);
    SqliteCursor q(db, statement.text(), statement.values);
    QElapsedTimer clock;
    clock.start();
    qint64 lastReport = 0;
    ResultRow values;
    int read = 0;
    while (q.next()) {
        readRow(q, values);
        ComparisonRow row;
        if (buildRow(s, values, row))
            rows.push_back(std::move(row));
        ++read;
        if ((read & 255) == 0 && clock.elapsed() - lastReport >= ComparisonRefresh::kProgressIntervalMs) {
            lastReport = clock.elapsed();
            report(kReadingCaption + QStringLiteral("(") + QString::number(read) + QStringLiteral(")"));
        }
    }
}

void finishRows(std::vector<ComparisonRow>& rows) {
    // A view that lists a few of many rows does not keep room for all of them.
    if (rows.size() < rows.capacity() / 2)
        rows.shrink_to_fit();
}

// The list's rows after the check (or without one): read, marked, trimmed.
void readList(const QSqlDatabase& db, const ComparisonSettings& s, const std::function<void(const QString&)>& report,
              RefreshResult& result) {
    report(kReadingCaption);
    readRows(db, s, report, result.rows);
    markSeveralSources(listsEveryPair(s) ? severalSourcesInList(result.rows) : findSeveralSources(db, s),
                       result.rows);
    ApplyDoNotSyncMarks(ReadDoNotSyncMarks(db), result.rows);
    finishRows(result.rows);
}

} // namespace

RefreshResult ComparisonRefresh::run(const QSqlDatabase& db, const ComparisonSettings& s,
                                     const Progress& progress) {
    auto report = [&](const QString& caption) {
        if (progress)
            progress(caption);
    };
    RefreshResult result;
    if (runsUniquenessCheck(s)) {
        report(kCheckingCaption);
        const CheckOutcome check = checkUniqueness(db, s);
        if (check.tooManyDuplicates) {
            result.status = RefreshResult::TooManyDuplicates;
            return result;
        }
        // Most views list about one row per target row; growing a big list step by step costs more.
        result.rows.reserve(size_t(std::min<qint64>(check.targetRows, 5000000)));
    } else if (s.uniqueOnly) {
        fillWorkTables(db, s);
    }
    readList(db, s, report, result);
    return result;
}

qint64 ComparisonRefresh::countRows(const QSqlDatabase& db, const ComparisonSettings& s) {
    // The same preparation as run(): the check may refuse the list, and unique-only views read
    // work tables it or fillWorkTables leaves.
    if (runsUniquenessCheck(s)) {
        if (checkUniqueness(db, s).tooManyDuplicates)
            return 0;
    } else if (s.uniqueOnly) {
        fillWorkTables(db, s);
    }
    const SqlStatement statement = comparisonStatement(s);
    SqliteCursor q(db, QStringLiteral("select count(*) from (") + statement.text() + QStringLiteral(")"),
                   statement.values);
    return q.next() ? q.integer(0) : 0;
}

RefreshResult ComparisonRefresh::runOnOwnConnection(const QString& databaseFile, const ComparisonSettings& s,
                                                     const Progress& progress) {
    // One connection, one read after the other: the check warms the page cache for the rows, and
    // reads side by side were slower on a two-processor machine (three reads: 1.5-1.8 s against
    // 0.93-0.98 s for 200,000 pairs; the check beside the list's read: 1.26 s against 0.95 s).
    OwnConnection connection(databaseFile);
    return run(connection.db(), s, progress);
}
