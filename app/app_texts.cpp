#include "app/app_texts.h"

#include "hardware/cspi25xx.h"

#include <cstdio>
#include <cstring>

namespace {

// clang-format off
const uint8_t kKeyHigh[50] = {
    0x4F, 0x06, 0x62, 0xE1, 0xEC, 0x2B, 0xF1, 0x10, 0xE6, 0xD8, 0x98, 0x9A, 0x9C, 0xB7, 0x9F, 0xE0, 0x7E,
    0xBB, 0x97, 0xFF, 0xEB, 0x81, 0xE0, 0x06, 0x54, 0x52, 0xEF, 0xE5, 0x7F, 0x4F, 0xA2, 0xC2, 0x90, 0x7E,
    0xD2, 0x9E, 0x9B, 0x18, 0x29, 0x68, 0x31, 0x68, 0x96, 0xF4, 0xD6, 0xBD, 0x40, 0x38, 0xF2, 0x49};
// clang-format on
// clang-format off
const uint8_t kKeyLow[50] = {
    0x38, 0xEA, 0x1C, 0x9B, 0xB3, 0x80, 0x39, 0xD4, 0x19, 0xDB, 0x74, 0x93, 0x91, 0xED, 0x8F, 0x77, 0x2E,
    0x92, 0x21, 0x63, 0x9F, 0x47, 0x67, 0x1A, 0x29, 0x87, 0xB4, 0x4A, 0x4F, 0x63, 0xA5, 0x1E, 0x18, 0x77,
    0x5E, 0x37, 0x28, 0x8C, 0x5F, 0xC3, 0xA2, 0xD2, 0xC2, 0xB2, 0x1D, 0x6F, 0x0C, 0x04, 0xF1, 0xBD};
// clang-format on

struct StoredText {
    int start;
    const char* hex;
};

const StoredText kWindowTitle = {
    3, "7A2D9FB1C400E9630E8C338958237D3CA289C74DEC3A112D363D5B1E808AA531CA88EFDC148B39F25E158360A8D1CDE4"
       "F21217B03C9C613B8637AB2AD0C0F515"};
const StoredText kProductName = {7, "0EE733B958347DF9A2ADC79BECF01110360B5B3C8065A5DF"};
const StoredText kAbout[4] = {
    {11, "A28EC769EC0A111D36E65B1280A1A514CA88EFF3149A39F15E1583B2A8E0CDFFF21C17B23C9C61F8863CAB2CD0B3F5A7"
         "1AD83FE9647A8996AE58D328F8421D20421D67A18C51B18DD68FFBE620470B1C30D955257A43"},
    {13, "EC05116E36ED5B7A80A5A516CA51EFFB149839205ECA8345A8A8CD4AF25117873CDD61CA86C2AB03D0C0F51B1AC73FE6"
         "647F8991AE60D334F8421D7B421D67AE8C51B185D683FB9C20BB0B18300055107A4F9F4CC401E92F"},
    {17, "8094A51BCA54EF83149A39F75E1583B8A8FDCDE5F24317453C916115863FAB2FD0BFF5601AD73FA2"},
    {19, "CA50EFEF149839F05EF88371A8B2CDE1F22A17403CD86116863FAB29D0B1F5151ADC3FE264618987AEA4D320F8071D1B"
         "420B67D48C2BB189D685FBAA20780B2730D3552A"},
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Decipher(const StoredText& t)
{
    char buf[256];
    UnscrambleHexText(buf, sizeof buf, t.hex, t.start);
    return buf;
}

} // namespace

int UnscrambleHexText(char* out, size_t outSize, const char* hexText, int start)
{
    if (!out || outSize == 0)
        return 0;
    out[0] = 0;
    if (!hexText)
        return 0;
    int pos = ((start % 50) + 50) % 50;
    size_t n = 0;
    for (const char* p = hexText; *p; p += 4) {
        int value = 0;
        for (int k = 0; k < 4; ++k) {
            int d = p[k] ? HexDigit(p[k]) : -1;
            if (d < 0) {
                out[n] = 0;
                return 0;
            }
            value = value * 16 + d;
        }
        if (n + 1 >= outSize) {
            out[n] = 0;
            return 0;
        }
        out[n++] = static_cast<char>(((value >> 8) ^ kKeyHigh[pos]) + ((value & 0xFF) ^ kKeyLow[pos]));
        pos = (pos + 1) % 50;
    }
    out[n] = 0;
    return 1;
}

std::string WindowTitleText() { return Decipher(kWindowTitle); }
std::string ProductNameText() { return Decipher(kProductName); }

std::string AboutStoredText(int number)
{
    if (number < 2 || number > 5)
        return std::string();
    return Decipher(kAbout[number - 2]);
}

void FormatMachineSerial(const uint8_t id[7], char serial[20])
{
    ProgrammerSerial s;
    std::memcpy(s.bytes, id, sizeof s.bytes);
    std::snprintf(serial, 20, "%s", ProgrammerSerialFileName(s).c_str());
}

std::string LogFileBase(const char* serial)
{
    std::string base(serial, strnlen(serial, 20));
    for (char& c : base)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    return base;
}

std::string MainWindowTitle(const char* machineSerial)
{
    if (!machineSerial || !machineSerial[0])
        return WindowTitleText();
    return std::string(machineSerial) + " - " + WindowTitleText();
}

void ForceProjectExtension(std::string& path)
{
    if (path.empty())
        return;
    size_t nameStart = path.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t n = path.size();
    // The last five characters of the file name, never its first one.
    size_t lowest = n > nameStart + 5 ? n - 5 : nameStart + 1;
    for (size_t i = n; i-- > lowest;) {
        if (path[i] == '.') {
            path.resize(i);
            break;
        }
    }
    path += ".prj";
}

int ForceProjectExtension(char* path, size_t cap)
{
    if (!path)
        return 0;
    std::string s(path, strnlen(path, cap));
    ForceProjectExtension(s);
    if (s.size() + 1 > cap)
        return 0;
    std::memcpy(path, s.c_str(), s.size() + 1);
    return 1;
}
