/*
 * Decides whether a stock push changes so much that it needs approval. ReadGuardSettings() loads
 * the reserve and limits strictly, MassChangeReasons() turns the push's figures into messages, and
 * MassChangeWithin() tells whether an earlier approval still covers the current figures.
 */
#include "shopwrites/MassChangeGuard.h"

#include "common/AppSettings.h"
#include "common/WholeNumberSetting.h"
#include "comparison/StockReserve.h"

#include <QStringList>

namespace {
WholeNumberSetting percentSetting(const char* key) {
    return ReadWholeNumberSetting(key, 0, 100);
}

// Whole percent, rounded down, so "over 30%" is never shown for 30 exactly.
qint64 percentOf(qint64 part, qint64 whole) {
    // Multiplying before the integer division keeps the share: 1 of 3 gives 100 / 3 = 33, while
    // dividing first would give 0. A whole of 0 yields 0 rather than a division by zero.
    return whole > 0 ? part * 100 / whole : 0;
}
} // namespace

MassChangeLimits MassChangeLimits::fromSettings() {
    MassChangeLimits limits;
    limits.zeroPercent = int(percentSetting(Setting::GuardZeroPercent).value.value_or(limits.zeroPercent));
    limits.changePercent = int(percentSetting(Setting::GuardChangePercent).value.value_or(limits.changePercent));
    return limits;
}

GuardSettings ReadGuardSettings() {
    GuardSettings settings;
    const WholeNumberSetting reserve = ReadStockReserve();
    const WholeNumberSetting zero = percentSetting(Setting::GuardZeroPercent);
    const WholeNumberSetting change = percentSetting(Setting::GuardChangePercent);
    // Stops at the first unreadable setting, in the order reserve, zero, change. The values are
    // dereferenced only after this loop has found all three present.
    for (const WholeNumberSetting* read : {&reserve, &zero, &change}) {
        if (!read->value) {
            settings.error = read->error;
            return settings;
        }
    }
    settings.reserve = *reserve.value;
    settings.limits.zeroPercent = int(*zero.value);
    settings.limits.changePercent = int(*change.value);
    return settings;
}

// Each figure is compared on its own: after approval of 50 changing and 5 going to 0, 40 and 6 is
// not covered although fewer SKUs change.
bool MassChangeWithin(const MassChangeFigures& now, const MassChangeFigures& approved) {
    return now.changing <= approved.changing && now.goingToZero <= approved.goingToZero &&
           (!now.sourceIncomplete || approved.sourceIncomplete);
}

QString MassChangeReasons(const MassChangeFigures& f, const MassChangeLimits& limits) {
    QStringList reasons;
    if (f.sourceIncomplete)
        reasons << QStringLiteral("源数据下载未完成(数据不完整),上传会按不完整的数据修改库存.");
    // Strictly over the limit: the counts compare exactly, whatever the rounding of the shown share.
    if (f.paired > 0 && f.goingToZero * 100 > qint64(limits.zeroPercent) * f.paired) {
        reasons << QStringLiteral("将有 %1 个SKU的库存变为 0,占已关联SKU的 %2%,超过 %3% 的限制.")
                       .arg(f.goingToZero)
                       .arg(percentOf(f.goingToZero, f.paired))
                       .arg(limits.zeroPercent);
    }
    // With 10 paired SKUs and a limit of 80, 8 changing gives 800 > 800 and passes, while 9 gives
    // 900 > 800 and adds a reason. With nothing paired there is no share to judge.
    if (f.paired > 0 && f.changing * 100 > qint64(limits.changePercent) * f.paired) {
        reasons << QStringLiteral("将有 %1 个SKU的库存发生变化,占已关联SKU的 %2%,超过 %3% 的限制.")
                       .arg(f.changing)
                       .arg(percentOf(f.changing, f.paired))
                       .arg(limits.changePercent);
    }
    return reasons.join(QStringLiteral("\r\n"));
}
