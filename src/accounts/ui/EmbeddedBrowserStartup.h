#pragma once
// What the embedded browser needs before the QApplication exists: shared OpenGL contexts, and
// its engine switches. Call first thing in main().
//
// Unless the environment already sets QTWEBENGINE_CHROMIUM_FLAGS, the engine runs without the GPU
// (the login pages need none); its own process sandbox is switched off only when the program runs as
// root, where the engine cannot start with it.
void PrepareEmbeddedBrowser();
