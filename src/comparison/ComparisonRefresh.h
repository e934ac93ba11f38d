#pragma once
// The store side of a comparison refresh: the uniqueness check or filter, then the comparison
// query, each result row turned into a ComparisonRow with the formulas applied and its check
// mark decided. No widgets: the window shows the captions and puts the rows into its model.
#include "comparison/ComparisonRow.h"
#include "comparison/ComparisonSettings.h"

#include <QSqlDatabase>
#include <functional>
#include <vector>

struct RefreshResult {
    enum Status {
        Filled,            // `rows` holds the list
        TooManyDuplicates, // the uniqueness check refused: the list must be emptied
    };
    Status status = Filled;
    std::vector<ComparisonRow> rows;
};

class ComparisonRefresh {
public:
    // Receives the busy caption: before each phase, and while rows are read about ten times a
    // second (never once per row), so the window stays responsive without slowing the read.
    using Progress = std::function<void(const QString& caption)>;

    // Throws SqlError when the store refuses a statement. Statements go to the debug pane when
    // it is shown.
    static RefreshResult run(const QSqlDatabase& db, const ComparisonSettings& settings,
                             const Progress& progress = {});
    // The same refresh on a connection of its own to the store file (for a worker thread).
    // `progress` is called on the calling thread; an exception it throws ends the refresh.
    static RefreshResult runOnOwnConnection(const QString& databaseFile, const ComparisonSettings& settings,
                                             const Progress& progress = {});

    // How many rows run() would list, without reading them (0 when the uniqueness check refuses
    // the list). Throws SqlError.
    static qint64 countRows(const QSqlDatabase& db, const ComparisonSettings& settings);

    static constexpr int kProgressIntervalMs = 100;
};

inline const QString kReadingCaption = QStringLiteral("读取数据中...");
inline const QString kCheckingCaption = QStringLiteral("读取数据中...(检查关联值)");
