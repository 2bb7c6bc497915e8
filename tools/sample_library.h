// The sample device library and family data files the program is run and tested with.
#pragma once
#include <string>

// Writes "devR720.rez" and the family data files of the sample devices into dir.
// Returns 1 when every file was written.
int WriteSampleLibrary(const std::string& dir);
