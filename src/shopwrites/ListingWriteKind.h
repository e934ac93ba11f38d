#pragma once
// Listing and delisting as kinds of shop write: the items of the checked rows put on sale
// (taobao.item.update.listing with the account's stock of the item as num) or taken off sale
// (taobao.item.update.delisting), one request per item.
//
// The list holds one row per SKU, so an item usually has several rows. The first of them sends the
// request; the item's further rows take its outcome without a request of their own: the new status
// when it was done, only the uncheck when its error was skipped. A confirmed item is updated in the
// store for its account. Listing or delisting twice is harmless.
#include "shopwrites/ShopWriteKind.h"

#include <QHash>

enum class ListingKind { Listing, Delisting };

// The texts and the call that tell the two runs apart.
struct ListingTexts {
    QString nothingChecked;
    QString question;
    QString firstCaption; // after "店铺:" + account + CR LF
    QString progressPrefix;
    QString failure;
    QString doneCaption;
    QString method;
    QString storedStatus; // approve_status after success
    bool onSaleAfter;
    QString unconfirmed; // an answer that does not confirm the item's new status
};
const ListingTexts& listingTexts(ListingKind kind);

class ListingWriteKind final : public ShopWriteKind {
public:
    ListingWriteKind(ListingKind which, ComparisonModel& list, QSqlDatabase db);
    void setSkipErrors(bool on) { skipErrors = on; }
    const ListingTexts& texts() const { return text; }

    PushKind journalKind() const override;
    ApiFlowSettings flow() const override;
    QString progressPrefix() const override { return text.progressPrefix; }
    QString doneCaption() const override { return text.doneCaption; }
    void runBegins() override { sentItems.clear(); }
    ShopCall callAt(int position) override;
    AnswerReading readAnswer(const QString& answer, const ShopCall& call) override;
    void storeFollows(const QSqlDatabase& db, const RowWrite& row, const RowOutcome& outcome) const override;
    void listFollows(ComparisonModel& list, int row, const RowOutcome& outcome, bool skipped) const override;
    QString unknownOutcomeText(const ShopCall& call) const override;
    bool skipsErrors() const override { return skipErrors; }

private:
    QString itemKeyOf(int row) const;

    const ListingKind which;
    const ListingTexts& text;
    ComparisonModel& list;
    QSqlDatabase db;
    // The items sent in this run and whether each was done (false: its error was skipped).
    QHash<QString, bool> sentItems;
    bool skipErrors = false;
};

// The stock an item is listed with: the sum over its rows of `account`. Throws SqlError.
qint64 ListingQuantity(const QSqlDatabase& db, const QString& account, const QString& numIid);
