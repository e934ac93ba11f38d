#pragma once
// The catalogue's JSON form (sandbox/README.md describes it): reading a file, writing the current
// state, and applying the partial item changes of the control interface.
#include "Catalogue.h"

#include <QJsonObject>

// Reads a catalogue document. On failure returns false and sets `error` to where and what.
bool catalogueFromJson(const QByteArray& json, Catalogue* out, QString* error);
bool catalogueFromFile(const QString& path, Catalogue* out, QString* error);

QJsonObject catalogueToJson(const Catalogue& catalogue);
QJsonObject itemToJson(const Item& item, const QString& nick);

// Applies {"title": ..., "num": ..., "skus": [{"sku_id": ..., "quantity": ...}], ...} to an item.
// Nothing is changed when the object holds a bad value.
bool applyItemChanges(Item& item, const QJsonObject& changes, QString* error);
