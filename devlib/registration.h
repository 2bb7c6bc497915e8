// Registration of the device library's stored classes.
#pragma once

// Registers every stored class of the device library (and the streams library's own);
// may be called any number of times. Returns 1.
int RegisterDevlibStreamables();
