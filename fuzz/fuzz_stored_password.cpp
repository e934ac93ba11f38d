// Stored account passwords: any stored text decodes without harm, and any password that can be
// protected comes back unchanged.
#include "FuzzSupport.h"

#include "accounts/AccountPassword.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = textOf(data, size);
    (void)UnprotectPassword(text);
    const ProtectResult protectedText = ProtectPassword(text);
    if (protectedText.ok() && UnprotectPassword(protectedText.stored) != text)
        std::abort();
    return 0;
}
