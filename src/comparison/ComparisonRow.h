#pragma once
// One row of the comparison list: the shop account as caption and sub-items 0..16, read by
// position as texts by the uploads, listing runs, copies and exports:
//
//   caption  UserID               8  outer_id_sku
//   0  title                      9  num_iid
//   1  outer_id                  10  sku_id
//   2  color                     11  status: "销售中" / "已下架"
//   3  sku                       12  sku_properties
//   4  target num                13  oldcode
//   5  source quantity (formula) 14  always empty
//   6  target price              15  source status: "销售中" / "已下架" / ""
//   7  source price (formula)    16  Uniqid of the TB_Object row
//
// Compact: the store's texts stay in the one UTF-8 block they were read in (each text followed by
// one separating byte), quantities and prices are numbers, the statuses flags. A hundred thousand
// rows take a few tens of megabytes. Texts become QStrings only when asked for: most rows of a
// big list are never shown, and reading them as UTF-16 cost more than the rest of the row.
#include "comparison/Formula.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

class ComparisonRow {
public:
    static constexpr int kCaption = -1;
    static constexpr int kPositions = 17; // sub-items 0..16
    enum Position {
        Title = 0,
        OuterId,
        Color,
        Sku,
        TargetQuantity,
        SourceQuantity,
        TargetPrice,
        SourcePrice,
        OuterIdSku,
        NumIid,
        SkuId,
        Status,
        SkuProperties,
        OldCode,
        Unnamed,
        SourceStatus,
        Uniqid
    };
    // The texts kept in the buffer, in buffer order: the caption, then the text positions
    // 0 1 2 3 8 9 10 12 13.
    static constexpr int kTextSlots = 10;
    enum SourceState : quint8 { NoSourceStatus, SourceOnSale, SourceDelisted };

    ComparisonRow() = default;
    // `utf8` holds the text slots, each ended at byte `ends[slot]` and followed by one byte that
    // is not part of any text.
    ComparisonRow(QByteArray utf8, const std::array<quint32, kTextSlots>& ends, qint64 uniqid);
    // A row from its texts by position (caption first, then 0..15); numbers and statuses are
    // read from their texts. For tests and tools.
    static ComparisonRow fromTexts(const std::array<QString, 17>& captionAndItems, qint64 uniqid);

    QString caption() const { return text(kCaption); }
    // The text at `position` (kCaption or 0..16); empty for any other position.
    QString text(int position) const;
    // The number a numeric position holds when its text is a plain decimal number (not negative),
    // scaled so that two rows compare by it as by their texts; nothing otherwise.
    std::optional<qint64> sortNumber(int position) const;
    // Writes a position. Quantities take whole numbers, prices decimal numbers, the statuses their
    // captions; false (and nothing changes) for a text the position cannot hold.
    bool setText(int position, const QString& value);

    qint64 targetQuantity() const { return numbers.targetQuantity; }
    qint64 sourceQuantity() const { return numbers.sourceQuantity; }
    // Prices in ten-thousandths.
    qint64 targetPrice() const { return numbers.targetPrice; }
    qint64 sourcePrice() const { return numbers.sourcePrice; }
    void setQuantities(qint64 target, qint64 source);
    void setPrices(qint64 target, qint64 source);
    bool onSale() const { return flags.onSale; }
    void setOnSale(bool on) { flags.onSale = on; }
    SourceState sourceState() const { return SourceState(flags.sourceState); }
    void setSourceState(SourceState state) { flags.sourceState = state; }

    qint64 uniqid() const { return id; }
    bool checked() const { return flags.checked; }
    void setChecked(bool on) { flags.checked = on; }
    // The target row is paired with more than one source row: which source counts is unknown, so
    // the row is shown but never checked (ComparisonModel refuses to check it).
    bool hasSeveralSources() const { return flags.severalSources; }
    void setSeveralSources(bool on) { flags.severalSources = on; }
    // The seller marked this SKU "不同步此SKU": shown, never checked, so never pushed.
    bool doNotSync() const { return flags.doNotSync; }
    void setDoNotSync(bool on) { flags.doNotSync = on; }
    // Whether the row may carry a check mark at all.
    bool checkable() const { return !flags.severalSources && !flags.doNotSync; }
    // The row's icon: the target row's `is_fenxiao` (0 ordinary, 1 distribution item).
    int icon() const { return flags.icon; }
    void setIcon(int number) { flags.icon = quint8(number); }

    // Bytes this row holds, its buffer included.
    qsizetype memoryBytes() const;

private:
    QByteArrayView slotBytes(int slot) const;
    static int slotOf(int position);

    QByteArray buffer;
    std::array<quint32, kTextSlots> ends{};
    qint64 id = 0;
    struct {
        qint64 targetQuantity = 0;
        qint64 sourceQuantity = 0;
        qint64 targetPrice = 0;
        qint64 sourcePrice = 0;
    } numbers;
    struct {
        bool checked = false;
        bool onSale = false;
        quint8 sourceState = NoSourceStatus;
        quint8 icon = 0;
        bool severalSources = false;
        bool doNotSync = false;
    } flags;
};

// Captions of the two status positions.
inline const QString kOnSaleText = QStringLiteral("销售中");
inline const QString kDelistedText = QStringLiteral("已下架");
