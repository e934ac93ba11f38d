#pragma once
class Application;
class VendorDisplays;

// The moments the allowance is asked again: the first load, another account, and the end of every
// download, upload, listing run and clearing of the target rows. Also the notice's start and glyph.
void ConnectVendorTriggers(VendorDisplays& vendor, Application& application);
