#pragma once
// The switches the item downloads start with. The comparison options carry them, since the
// comparison pairs rows by how they were downloaded; the downloads read only this part.
struct DownloadOptions {
    // SKU texts in their short form ("简易SKU(尺码)"), for both downloads.
    bool shortSku = false;
    // Target downloads leave the items' main merchant codes out (the SKUs' codes pair alone).
    bool withoutMainCode = false;
};
