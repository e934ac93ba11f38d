#pragma once
// The rows of the source list, read straight from the store: each row's texts in one string,
// its quantity and price as numbers.
#include "sourcelists/SourceListQuery.h"
#include "store/JoinedTexts.h"

#include <QSqlDatabase>
#include <functional>
#include <vector>

struct SourceRow {
    // The row's texts, in the order the statement reads them.
    enum Text { Title, OuterId, Color, Sku, OuterIdSku, NumIid, SkuId, Nick, SkuProperties, OldCode, kTextCount };

    JoinedTexts<kTextCount> texts;
    qint64 uniqid = 0;
    qint64 num = 0;
    double price = 0;
    bool onSale = false;
    quint8 icon = 0;

    QStringView text(Text t) const { return texts.text(t); }
};

struct SourceRowsRead {
    std::vector<SourceRow> rows;
    bool cancelled = false; // the rows read before the seller cancelled
};

// Called now and then while rows are read, with how many so far of how many the filter lists;
// false stops the read.
using SourceReadProgress = std::function<bool(qint64 rowsRead, qint64 rowCount)>;

// Throws SqlError.
SourceRowsRead ReadSourceRows(const QSqlDatabase& db, const SourceListFilter& filter,
                              const SourceReadProgress& progress = {});
