// File helpers shared by the loaders: program paths, existence, size, text lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The folder of the device library and data files, ending with a separator. Until set,
// the current directory at the first call.
const char* ProgramDirectory();
void SetProgramDirectory(const char* folder);

// Puts the program directory in front of the file name in `text` (capacity bytes).
// Returns 0 (text unchanged) when the result would not fit.
int MakeProgramPath(char* text, size_t capacity = 1024);
// 1 when the path names an existing regular file (looked up without opening it, so a
// named pipe never blocks).
int FileExists(const char* path);
// 1 when something that is no regular file is there: a named pipe, a device, a folder.
int IsNonRegularFile(const char* path);
// Bytes from the stream's position to the end of its file; 0 when it cannot be told.
uint64_t BytesLeftInFile(std::FILE* stream);
// The file's size in bytes (64 bits); 0 when it cannot be queried.
uint64_t QueryFileSize(const char* path);
// Reads one line into `buffer` (room for n + 1 characters): stops after a CR or LF once
// two characters are stored, after n characters, or at the end of the input; then removes
// every character outside '!'..0x7F. Returns the last character read, 0xFF when the input
// had ended before this call read anything.
int ReadTextLine(char* buffer, int n, std::FILE* in);
// The folder part of a path with its trailing separator ("" when there is none).
void FolderOfPath(const char* path, char* folder, size_t capacity);
