#pragma once
// The shops' own search pages, in the three layouts the link intake reads, GBK-encoded: a request
// through the sandbox as a proxy for http://DOMAIN.taobao.com/... (or .tmall.com) reaches the shop
// whose `domain` is the host's first label.
//   - old layout: POST "/" with pageNum; 20 items a page; "(共 N 个宝贝)";
//   - search layout: POST "/search.htm" with viewType=grid, page in pageNum or pageNo; 24 a page;
//     "共搜索到<span>N</span>个符合条件的商品" and "<span class=\"page-info\">P/C</span>";
//   - storefront layout: POST "/search.htm" with viewType=list and pageNo; 24 a page; the page
//     length "<b class=\"ui-page-s-len\">P/C</b>".
// Items on sale whose title holds the keyword (searchWord or keyword, GBK form data; "null" is none).
// A shop with `extraSearchPage` reports a last page that holds no links (in the old layout a total
// 20 higher).
#include "Catalogue.h"
#include "HttpTypes.h"

#include <optional>

class ShopPages {
public:
    // The page, or nothing when the request is not for a shop page.
    static std::optional<HttpResponse> answer(const HttpRequest& request, const Catalogue& catalogue, quint16 port);
};
