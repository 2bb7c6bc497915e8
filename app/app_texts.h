// Texts of the application shell: the enciphered window title, product name and About
// texts, the machine serial, the main window title and the project-path helper.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Deciphers groups of four hexadecimal digits, one byte each, through two 50-entry tables
// indexed by a position that starts at `start` and advances per group. The result always
// ends with a zero byte and never exceeds outSize. Returns 0 (keeping what was deciphered)
// on a character that is not a hexadecimal digit or an incomplete last group.
int UnscrambleHexText(char* out, size_t outSize, const char* hexText, int start);

std::string WindowTitleText();
std::string ProductNameText();
// The About box's stored texts 2 to 5 (empty for any other number).
std::string AboutStoredText(int number);

// "%c%c%2.2x%2.2x%2.2x%2.2x%2.2x": bytes 0 and 1 as characters, 2 to 6 in hexadecimal.
// Every file named from the serial takes this text, so a byte 0 or 1 that a file name cannot
// hold (NUL, a control character, '/', '\\', DEL) is '_'.
void FormatMachineSerial(const uint8_t id[7], char serial[20]);
// The serial (within its 20 bytes) as a file-name part: '/', control characters and DEL
// become '_'. The log file and the last-state project are named after it.
std::string LogFileBase(const char* serial);
// The serial, " - " and the window title text; just the title text without a serial.
std::string MainWindowTitle(const char* machineSerial);

// Gives the file name of the path the extension ".prj": an extension of up to four
// characters after its dot is replaced, otherwise ".prj" is appended. Folder names are
// never touched; an empty path stays empty.
void ForceProjectExtension(std::string& path);
// The same on a zero-ended buffer; returns 0 and leaves it unchanged when the result would
// not fit.
int ForceProjectExtension(char* path, size_t cap);
