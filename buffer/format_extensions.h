// File name extensions of the data-file formats: the choosers' filters and the format a
// typed extension chooses for a save.
#pragma once
#include <string>

// The chooser filter of a format (0..6), "Intel HEX (*.hex *.ihx)"; empty for another code.
std::string FormatFilter(int format);
// The format (0..6) the extension of `path` names, letter case ignored; -1 for none.
int FormatForExtension(const std::string& path);
