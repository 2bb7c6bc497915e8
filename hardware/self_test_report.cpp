// The self-test report: the file (saved whole at the end of the pass, qv::AtomicFile), its
// header, and the scrambled block with the memory dump.
#include "hardware/self_test.h"

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "core/messages.h"
#include "core/system_state.h"
#include "platform/atomic_file.h"

using namespace selftest;

namespace {

// The model name of the "Device type" line.
const char kModelName[] = "QV-R720";

// The key and rotation bytes, the three dumps and the sum never overlap, and the key table
// (the first and last 32 bytes) is never scrambled.
static_assert(kKeyBase >= kScrambledFirst && kKeyBase + kPositionLimit < kRotationBase);
// Byte 0 is at most 200, so the last rotation slot is 520, below the first dump at 576.
static_assert(kRotationBase + kPositionLimit < kMemoryOffset);
static_assert(kMemoryOffset + 640 <= kBlock12Offset && kBlock12Offset + 12 <= kBlock32Offset);
static_assert(kBlock32Offset + 32 <= kSumOffset && kSumOffset + 4 <= kScrambledEnd);
static_assert(kScrambledEnd == kKeyTableTail && kBlockSize - kKeyTableTail == kScrambledFirst);
// Each modulus indexes one 32-byte half of the key table, so neither may exceed 32.
static_assert(kAddModulus >= 1 && kAddModulus <= 32 && kXorModulus >= 1 && kXorModulus <= 32);
static_assert(kPositionLimit <= 255 && kBlockSize % 16 == 0);

uint8_t Rotate(uint8_t byte, uint8_t rotation)
{
    const int r = rotation & 7;
    if (r == 0)
        return byte;
    if (rotation & 0x80)
        return static_cast<uint8_t>((byte >> r) | (byte << (8 - r)));
    return static_cast<uint8_t>((byte << r) | (byte >> (8 - r)));
}

} // namespace

int ReportPrintf(std::FILE* file, const char* format, ...)
{
    if (!file)
        return 0;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(file, format, args);
    va_end(args);
    return n >= 0 ? 1 : 0;
}

void XorBytes(uint8_t* bytes, size_t count, uint8_t key)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] ^= key;
}

uint8_t CSelfTest::RandomFiller()
{
    return static_cast<uint8_t>(std::uniform_int_distribution<int>(kFillerLow, kFillerHigh)(random_));
}

void CSelfTest::NewReportBlock()
{
    // Seeded with the time; the generator's own state goes in too, so that two passes in
    // the same second differ.
    random_.seed(static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(random_()));
    for (auto& byte : reportBlock)
        byte = RandomFiller();
    if (reportBlock[0] > kPositionLimit)
        reportBlock[0] = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, kPositionLimit)(random_));
    const int at = reportBlock[0];
    keyByte = reportBlock[kKeyBase + at];
    if ((reportBlock[kRotationBase + at] & 7) == 0)
        reportBlock[kRotationBase + at] |= 1;
    rotationByte = reportBlock[kRotationBase + at];
}

int CSelfTest::WriteReportHeader()
{
    const SystemState& s = theSystemState;
    const std::string folder(s.dataDir, strnlen(s.dataDir, sizeof s.dataDir));
    const std::string serial(s.machineSerial, strnlen(s.machineSerial, sizeof s.machineSerial));
    const std::string path = folder + serial + ".rep";
    std::snprintf(reportPath, sizeof reportPath, "%s", path.c_str());
    // A report left open by an earlier header is dropped; the pass starts afresh.
    reportFile = nullptr;
    reportSave_.reset();
    if (path.size() < sizeof reportPath)
        reportSave_ = std::make_unique<qv::AtomicFile>(path);
    if (!reportSave_ || !reportSave_->IsOpen()) {
        reportSave_.reset();
        LogMessage(LOG_Error, "Cannot not open file : %s !", reportPath);
        return 0;
    }
    reportFile = reportSave_->Stream();

    const std::time_t now = std::time(nullptr);
    const char* when = std::ctime(&now);
    const char* product = productName.c_str();
    ReportPrintf(reportFile, "%s self test report on %s\n", product, when ? when : "\n");
    ReportPrintf(reportFile, "%s software version %1.2f.%02d\n", product, 5.5, 0);
    ReportPrintf(reportFile, "Operation System > %s\n", s.osDescription);
    ReportPrintf(reportFile, "===============================================================\n");
    ReportPrintf(reportFile, "\n");
    ReportPrintf(reportFile, "+----------+\n");
    ReportPrintf(reportFile, "|  System  |\n");
    ReportPrintf(reportFile, "+----------+\n\n");
    const uint8_t* id = module->serial.bytes;
    ReportPrintf(reportFile, "Serial number > %c%c%2.2x%2.2x%2.2x%2.2x%2.2x\n", id[0], id[1], id[2], id[3], id[4],
                 id[5], id[6]);
    ReportPrintf(reportFile, "Device type > %s\n", kModelName);
    return 1;
}

void CSelfTest::FinishReport()
{
    reportFile = nullptr;
    const bool saved = reportSave_->Commit();
    reportSave_.reset();
    if (!saved) {
        LogMessage(LOG_Error, "File write error !");
        return;
    }
    reportWritten = 1;
}

int CSelfTest::StoreMemoryDump()
{
    const struct {
        int offset;
        const uint8_t* bytes;
        size_t count;
    } copies[3] = {{kMemoryOffset, module->memory, sizeof module->memory},
                   {kBlock12Offset, module->block12, sizeof module->block12},
                   {kBlock32Offset, module->block32, sizeof module->block32}};
    for (const auto& c : copies) {
        uint8_t* out = reportBlock + c.offset;
        std::memcpy(out, c.bytes, c.count);
        XorBytes(out, c.count, keyByte);
        for (size_t i = 0; i < c.count; ++i)
            out[i] = Rotate(out[i], rotationByte);
    }
    return 1;
}

int CSelfTest::WriteReportDump()
{
    uint32_t sum = 0;
    for (int i = 0; i < kBlockSize; ++i)
        if (i < kSumOffset || i >= kSumOffset + 4)
            sum += reportBlock[i];
    for (int k = 0; k < 4; ++k)
        reportBlock[kSumOffset + k] = static_cast<uint8_t>(sum >> (8 * k));

    uint8_t key[64];
    std::memcpy(key, reportBlock + kKeyTableTail, 32);
    std::memcpy(key + 32, reportBlock, 32);
    for (int i = kScrambledFirst; i < kScrambledEnd; ++i) {
        reportBlock[i] = static_cast<uint8_t>(reportBlock[i] + key[i % kAddModulus]);
        reportBlock[i] ^= key[32 + i % kXorModulus];
    }
    for (auto& k : key)
        k = static_cast<uint8_t>(random_());

    ReportPrintf(reportFile, ":=============================================:\n");
    for (int i = 0; i < kBlockSize; ++i)
        ReportPrintf(reportFile, (i + 1) % 16 ? "%2.2x " : "%2.2x\n", reportBlock[i]);
    ReportPrintf(reportFile, ":=============================================:\n");
    return 1;
}
