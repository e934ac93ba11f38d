// taobao.items.list.get: items by id, any shop's, with the requested fields and their SKUs.
#include "ApiErrors.h"
#include "ApiMethods.h"
#include "ItemXml.h"

#include <QSet>

namespace {
constexpr int MaxIds = 20;
}

// Both arguments are checked before any lookup, num_iids first, so a call lacking both is told
// about num_iids.
ApiReply itemsListGet(ApiCall& call) {
    const QString numIids = call.params.value(QStringLiteral("num_iids"));
    const QString fields = call.params.value(QStringLiteral("fields"));
    if (numIids.trimmed().isEmpty())
        return ApiReply::fail(ApiErrors::missingArgument(QStringLiteral("num_iids")));
    if (fields.trimmed().isEmpty())
        return ApiReply::fail(ApiErrors::missingArgument(QStringLiteral("fields")));
    QStringList ids;
    // Blank pieces do not count as ids: "11, ,12," gives the two ids 11 and 12.
    for (const QString& piece : numIids.split(u',', Qt::SkipEmptyParts)) {
        if (!piece.trimmed().isEmpty())
            ids.append(piece.trimmed());
    }
    // The limit applies before duplicates are dropped, so 21 copies of one id are refused.
    if (ids.size() > MaxIds) {
        return ApiReply::fail(ApiErrors::invalidArgument(
            QStringLiteral("num_iids"), QStringLiteral("num_iids最多只能传入%1个商品id").arg(MaxIds)));
    }
    const FieldSelection selection = FieldSelection::parse(fields);

    XmlWriter xml;
    xml.start(QStringLiteral("items_list_get_response"));
    QSet<QString> written;
    for (const QString& id : ids) {
        int shop = -1;
        // The lookup also reports the index of the shop holding the item, needed below for its
        // nick; it is used only once an item was found.
        const Item* item = call.catalogue.item(id, &shop);
        if (!item || written.contains(id))
            continue; // unknown ids are left out, as on the platform
        // The items element is opened at the first item found, so this test has to come before the
        // insert. The closing end() below depends on the same set.
        if (written.isEmpty())
            xml.start(QStringLiteral("items"));
        written.insert(id);
        writeItem(xml, *item, call.catalogue.shops[shop].nick, selection);
    }
    if (!written.isEmpty())
        xml.end();
    // Counts the items written, not the ids asked for: two known ids, one unknown and one repeat
    // give 2.
    xml.element(QStringLiteral("total_results"), QString::number(written.size()));
    return ApiReply::ok(xml.finishResponse(call.requestId));
}
