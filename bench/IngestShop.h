#pragma once
// The shop a target download reads in the ingest scenario: its item answers as the platform sends
// them (XML, 20 items of 5 SKUs each, every item the shop's own) with the ids each answer was asked
// for, and the links of its items among other links.
#include <QList>
#include <QString>

inline const QString kIngestShop = QStringLiteral("岚雀测试店");
constexpr int kItemsPerAnswer = 20;
constexpr int kSkusPerItem = 5;

struct ItemAnswer {
    QString xml;
    QString requestedIds; // the request's num_iids, comma-separated, as a download's batch
};

// Answers 0 … count-1; answer a holds items a×20 … a×20+19.
QList<ItemAnswer> ShopAnswers(int count);
// Target links of items 0 … links-1 (links at least the shop's items): the shop's items and the
// other links of a seller's store, which every link refresh looks its items up among.
void AddTargetLinks(int links);
