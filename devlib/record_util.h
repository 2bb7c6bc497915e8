// Small helpers shared by the stored record classes.
#pragma once
#include <cstdint>
#include <string>

#include <cstddef>

class ipstream;

// Copies text (null: "") into dst of size bytes, cut to fit and always terminated.
void CopyRecordText(char* dst, size_t size, const char* text);

// Resource key of a device record: the letter and the id taken as a signed 16-bit value in
// lower-case hexadecimal without leading zeros ("D1f"; 0x8000 gives "Dffff8000").
std::string MakeRecordKey(char letter, uint16_t id);

// Refuses the record being read: logs "<class> record refused: <why>" at level 4 and
// fails the stream (why must be a static text). Returns 0.
int RefuseRecord(ipstream& is, const char* className, const char* why);
