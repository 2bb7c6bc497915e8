// Wiring of device loading to the engine: pin placement and the byte-code compiler are
// the two load steps the device records hand over to the engine.
#pragma once

// Installs the engine's load steps (done at start-up by the engine itself; calling it
// again is harmless).
void InstallEngineKernelHooks();
