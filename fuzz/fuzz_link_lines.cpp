// Text pasted into the link intake window: split into lines, each corrected, checked, and the item
// id taken from the lines that pass.
#include "FuzzSupport.h"

#include "links/PastedLinks.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = textOf(data, size);
    const ItemPrefixPair prefixes = CurrentItemPrefixes();
    const QStringList lines = LinkLinesOf(text);
    if (LinkLineCount(text) != lines.size())
        std::abort();
    QStringList corrected;
    for (const QString& line : lines)
        corrected << AutoCorrectLinkLine(line);
    (void)CheckLinkLines(corrected, prefixes);
    for (const QString& line : corrected) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || !CheckLinkLines({trimmed}, prefixes).isEmpty())
            continue;
        // A line the check lets through always yields an id the platform can be asked for.
        if (!IsItemId(ItemIdOfLine(trimmed, prefixes)))
            std::abort();
    }
    return 0;
}
