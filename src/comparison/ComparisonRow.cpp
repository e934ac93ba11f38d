/*
 * Stores a comparison row as one UTF-8 block of ten texts plus plain numbers and flags, and
 * converts between that form and texts by position. Reads and writes first find out whether a
 * position is a text slot, a number or a status. Text slots are located through the end offsets,
 * so the block and its offsets must change together. Numbers and statuses are formatted on each
 * read and parsed on each write, and a text that does not parse leaves the row as it was.
 */
#include "comparison/ComparisonRow.h"

#include "common/PlatformPrice.h"

#include <optional>

namespace {
// Whole numbers with an optional sign.
std::optional<qint64> wholeNumber(const QString& text) {
    // Surrounding blanks are accepted; an empty text, "3.0" or a number beyond 64 bits gives
    // nothing, which callers can tell from a real 0.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Empty text is a valid state here, so an unknown caption has to come back as nullopt instead. The
// match is exact, blanks included.
std::optional<ComparisonRow::SourceState> sourceStateOf(const QString& text) {
    if (text.isEmpty())
        return ComparisonRow::NoSourceStatus;
    if (text == kOnSaleText)
        return ComparisonRow::SourceOnSale;
    if (text == kDelistedText)
        return ComparisonRow::SourceDelisted;
    return std::nullopt;
}
} // namespace

// Takes the block and offsets unchecked; the refresh passes the query's joined texts straight in.
ComparisonRow::ComparisonRow(QByteArray utf8, const std::array<quint32, kTextSlots>& slotEnds, qint64 uniqid)
    : buffer(std::move(utf8)), ends(slotEnds), id(uniqid) {}

ComparisonRow ComparisonRow::fromTexts(const std::array<QString, 17>& texts, qint64 uniqid) {
    // Empty slots first, then every position written.
    std::array<quint32, kTextSlots> emptyEnds{};
    // Ten separators and no text: slot n both begins and ends at byte n.
    for (int slot = 0; slot < kTextSlots; ++slot)
        emptyEnds[size_t(slot)] = quint32(slot);
    ComparisonRow row(QByteArray(kTextSlots, '\x1f'), emptyEnds, uniqid);
    // Position p is read from texts[p + 1], as the caption is -1. Results of setText are ignored,
    // so a number that does not parse stays 0.
    for (int p = kCaption; p < 16; ++p)
        row.setText(p, texts[size_t(p + 1)]);
    return row;
}

// Slots follow the order of the query's text fields, not the positions: OuterIdSku is position 8
// but slot 5. Renumbering here without reordering the query would mix up the columns.
int ComparisonRow::slotOf(int position) {
    switch (position) {
    case kCaption:
        return 0;
    case Title:
        return 1;
    case OuterId:
        return 2;
    case Color:
        return 3;
    case Sku:
        return 4;
    case OuterIdSku:
        return 5;
    case NumIid:
        return 6;
    case SkuId:
        return 7;
    case SkuProperties:
        return 8;
    case OldCode:
        return 9;
    default:
        return -1;
    }
}

QByteArrayView ComparisonRow::slotBytes(int slot) const {
    // Skips the byte that separates this text from the previous one.
    const quint32 begin = slot == 0 ? 0 : ends[size_t(slot - 1)] + 1;
    const quint32 end = ends[size_t(slot)];
    // A default-constructed row has all ends at 0 and no buffer, so slot 1 would begin at 1 and
    // end at 0; it reads as empty.
    if (end < begin || end > quint32(buffer.size()))
        return {};
    return QByteArrayView(buffer).sliced(begin, end - begin);
}

std::optional<qint64> ComparisonRow::sortNumber(int position) const {
    qint64 value = 0;
    switch (position) {
    case TargetQuantity:
        value = numbers.targetQuantity;
        break;
    case SourceQuantity:
        value = numbers.sourceQuantity;
        break;
    case TargetPrice:
        value = numbers.targetPrice;
        break;
    case SourcePrice:
        value = numbers.sourcePrice;
        break;
    case Uniqid:
        value = id;
        break;
    default:
        return std::nullopt;
    }
    // A negative number's text is not a decimal number: it sorts as text.
    return value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

QString ComparisonRow::text(int position) const {
    if (const int slot = slotOf(position); slot >= 0)
        return QString::fromUtf8(slotBytes(slot));
    switch (position) {
    case TargetQuantity:
        return NumberText::integer(numbers.targetQuantity).view().toString();
    case SourceQuantity:
        return NumberText::integer(numbers.sourceQuantity).view().toString();
    case TargetPrice:
        return NumberText::moneyUnits(numbers.targetPrice).view().toString();
    case SourcePrice:
        return NumberText::moneyUnits(numbers.sourcePrice).view().toString();
    case Status:
        return flags.onSale ? kOnSaleText : kDelistedText;
    case SourceStatus:
        return flags.sourceState == SourceOnSale     ? kOnSaleText
               : flags.sourceState == SourceDelisted ? kDelistedText
                                                     : QString();
    case Uniqid:
        return NumberText::integer(id).view().toString();
    default:
        return {};
    }
}

// The check mark is not decided again here, even when a quantity or price changes.
bool ComparisonRow::setText(int position, const QString& value) {
    switch (position) {
    case TargetQuantity:
    case SourceQuantity: {
        const std::optional<qint64> n = wholeNumber(value);
        if (!n)
            return false;
        (position == TargetQuantity ? numbers.targetQuantity : numbers.sourceQuantity) = *n;
        return true;
    }
    case TargetPrice:
    case SourcePrice: {
        const std::optional<qint64> units = PriceUnits(value);
        if (!units)
            return false;
        (position == TargetPrice ? numbers.targetPrice : numbers.sourcePrice) = *units;
        return true;
    }
    case Status:
        if (value != kOnSaleText && value != kDelistedText)
            return false;
        flags.onSale = value == kOnSaleText;
        return true;
    case SourceStatus: {
        const std::optional<SourceState> state = sourceStateOf(value);
        if (!state)
            return false;
        flags.sourceState = *state;
        return true;
    }
    case Unnamed:
        return value.isEmpty();
    case Uniqid: {
        const std::optional<qint64> n = wholeNumber(value);
        if (n)
            id = *n;
        return bool(n);
    }
    default:
        break;
    }
    const int target = slotOf(position);
    if (target < 0)
        return false;
    // Rebuild the buffer with the one text replaced; every text keeps its separating character.
    const QByteArray utf8 = value.toUtf8();
    QByteArray rebuilt;
    std::array<quint32, kTextSlots> rebuiltEnds{};
    // slotBytes still reads the old buffer and ends, so both are replaced only after the loop.
    // With caption "ab" and title "c" the ends are 2 and 4; writing "xyz" as the caption makes
    // them 3 and 5.
    for (int slot = 0; slot < kTextSlots; ++slot) {
        rebuilt.append(slot == target ? QByteArrayView(utf8) : slotBytes(slot));
        rebuiltEnds[size_t(slot)] = quint32(rebuilt.size());
        rebuilt.append('\x1f');
    }
    buffer = std::move(rebuilt);
    ends = rebuiltEnds;
    return true;
}

void ComparisonRow::setQuantities(qint64 target, qint64 source) {
    numbers.targetQuantity = target;
    numbers.sourceQuantity = source;
}

// Both values are already in ten-thousandths: 12.5 is passed as 125000.
void ComparisonRow::setPrices(qint64 target, qint64 source) {
    numbers.targetPrice = target;
    numbers.sourcePrice = source;
}

// Copied rows share one buffer until either changes, yet each counts it in full.
qsizetype ComparisonRow::memoryBytes() const {
    // The buffer's block: a header of about 16 bytes and its characters.
    return qsizetype(sizeof(ComparisonRow)) + (buffer.capacity() > 0 ? 16 + buffer.capacity() : 0);
}
