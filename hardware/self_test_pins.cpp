// The pin tests of the self test: pull-ups, logic drive of every socket pin, the ground
// driver and the supply switch, the supply's logic thresholds and levels. Each writes its
// rows to the report; a failed call makes the test fail, and the supply, the ground driver
// and the driven pin are switched back off whatever failed.
#include "hardware/self_test.h"

#include "platform/bridge/protocol.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"

namespace proto = qv::bridge::protocol;

namespace {

// The captions printed before a row are 23 characters long, and pin names and marks are both four
// wide, so 24 spaces put each mark under the last digit of its pin name.
const char kRowIndent[] = "                        "; // 24 spaces

bool AllSet(const uint8_t results[10])
{
    for (int i = 0; i < 10; ++i)
        if (!results[i])
            return false;
    return true;
}

void SetAll(uint8_t results[10])
{
    for (int i = 0; i < 10; ++i)
        results[i] = 1;
}

// Marks every pin whose level differs from its expected one (`pin` at pinLevel, the others
// at the opposite level) and clears the result of `blamed` (0: of the pin itself).
void Judge(const uint8_t levels[10], int pin, uint8_t pinLevel, uint8_t marks[10], uint8_t results[10], int blamed)
{
    for (int i = 0; i < 10; ++i) {
        const uint8_t expected = i + 1 == pin ? pinLevel : static_cast<uint8_t>(!pinLevel);
        if (levels[i] == expected)
            continue;
        marks[i] = 0;
        results[(blamed ? blamed : i + 1) - 1] = 0;
    }
}

} // namespace

int CSelfTest::Code(uint8_t code) { return theProgrammer->SendControllerCommand(code); }

int CSelfTest::ReadSocketLevels(uint8_t levels[10])
{
    uint8_t low = 0, high = 0;
    if (!theProgrammer->ReadPinBytes(&low, &high))
        return 0;
    for (int i = 0; i < 8; ++i)
        levels[i] = (low >> i) & 1;
    levels[8] = high & 1;
    levels[9] = (high >> 1) & 1;
    return 1;
}

void CSelfTest::ReportRow(const uint8_t marks[10], const char* indent)
{
    for (int pin = 1; pin <= 10; ++pin)
        ReportPrintf(reportFile, "P%2.2d ", pin);
    ReportPrintf(reportFile, "\n%s", indent);
    for (int i = 0; i < 10; ++i)
        ReportPrintf(reportFile, "%s", marks[i] ? " v  " : " x  ");
    ReportPrintf(reportFile, "\n");
}

int CSelfTest::TestPullUpDown()
{
    uint8_t* results = module->pullUpResults;
    SetAll(results);
    uint8_t levels[10];
    bool ok = theProgrammer->ReleaseSocketPins() && Code(CTRL_PullUpsOn);
    Sleep(10);
    ok = ok && ReadSocketLevels(levels);
    if (ok)
        for (int i = 0; i < 10; ++i)
            if (!levels[i])
                results[i] = 0;
    if (ok && AllSet(results)) {
        ok = Code(CTRL_PullUpsOff);
        Sleep(10);
        ok = ok && ReadSocketLevels(levels);
        if (ok)
            for (int i = 0; i < 10; ++i)
                if (levels[i])
                    results[i] = 0;
    }
    return ok && AllSet(results) ? 1 : 0;
}

int CSelfTest::TestLogicPins()
{
    CSPI25XX& p = *theProgrammer;
    uint8_t* results = module->pinResults;
    SetAll(results);
    uint8_t levels[10];
    bool ok = p.ReleaseSocketPins() && Code(CTRL_PullUpsOn);
    Sleep(10);
    for (int pin = 1; ok && pin <= 10; ++pin) {
        uint8_t marks[10];
        SetAll(marks);
        ReportPrintf(reportFile, "Set Logic pin%2.2d = Low: ", pin);
        ok = p.SetPinMode(pin, 0) && ReadSocketLevels(levels);
        if (ok)
            Judge(levels, pin, 0, marks, results, pin);
        ok = p.SetPinMode(pin, 2) && ok;
        ReportRow(marks, kRowIndent);
    }
    if (!ok || !AllSet(results))
        return 0;
    ok = Code(CTRL_PullUpsOff);
    Sleep(10);
    for (int pin = 1; ok && pin <= 10; ++pin) {
        uint8_t marks[10];
        SetAll(marks);
        ok = p.SetPinMode(pin, 1);
        ReportPrintf(reportFile, "Set Logic pin%2.2d = High:", pin);
        ok = ok && ReadSocketLevels(levels);
        if (ok)
            Judge(levels, pin, 1, marks, results, pin);
        ok = p.SetPinMode(pin, 2) && ok;
        ReportRow(marks, kRowIndent);
    }
    return ok && AllSet(results) ? 1 : 0;
}

int CSelfTest::TestDriverPins()
{
    uint8_t* results = module->pinResults;
    SetAll(results);
    uint8_t levels[10], marks[10];
    bool ok = theProgrammer->ReleaseSocketPins() && Code(CTRL_PullUpsOn);
    Sleep(10);
    ReportPrintf(reportFile, "Set GND pin = ON:      ");
    SetAll(marks);
    ok = ok && Code(CTRL_GroundOn) && ReadSocketLevels(levels);
    if (ok)
        Judge(levels, proto::kPinGround, 0, marks, results, 0);
    ok = Code(CTRL_GroundOff) && ok;
    ReportRow(marks, kRowIndent);
    if (!ok || !AllSet(results))
        return 0;

    ok = Code(CTRL_PullUpsOff);
    Sleep(10);
    ok = ok && Code(CTRL_SupplyOn) && SetVccVolts(3.3f);
    Sleep(100);
    ReportPrintf(reportFile, "Set Power pin = ON:    ");
    SetAll(marks);
    ok = ok && ReadSocketLevels(levels);
    if (ok)
        Judge(levels, proto::kPinSupply, 1, marks, results, 0);
    ok = Code(CTRL_SupplyOff) && ok;
    ok = SetVccVolts(0.0f) && ok;
    Sleep(100);
    ReportRow(marks, kRowIndent);
    return ok && AllSet(results) ? 1 : 0;
}

int CSelfTest::TestPowerPin()
{
    CSPI25XX& p = *theProgrammer;
    SetAll(module->pinResults);
    bool ok = p.ReleaseSocketPins() && Code(CTRL_PullUpsOff);
    Sleep(10);
    ok = ok && p.SetDacRamp(0, 0, 1000) && Code(CTRL_SupplyOn);

    // The first level at which P09 reads `wanted`, scanning from `from` by `step`.
    auto scan = [&](int from, int step, uint8_t wanted) {
        for (int level = from; ok && level >= 0 && level <= 127; level += step) {
            ok = p.SetDacRamp(static_cast<uint8_t>(level), static_cast<uint8_t>(level), 1000);
            Sleep(10);
            uint8_t value = 0;
            ok = ok && p.ReadPin(proto::kPinSupply, &value);
            if (ok && value == wanted) {
                ReportPrintf(reportFile, "%2.2d levels", level);
                break;
            }
        }
        ReportPrintf(reportFile, "\n");
    };
    ReportPrintf(reportFile, "Power pin threshold high =  ");
    scan(0, 1, 1);
    Sleep(10);
    ReportPrintf(reportFile, "Power pin threshold low  =  ");
    scan(127, -1, 0);
    Sleep(10);

    static const struct {
        float volts;
        const char* label;
    } levels[3] = {{1.8f, "Power pin 1.8V =  "}, {2.5f, "Power pin 2.5V =  "}, {3.3f, "Power pin 3.3V =  "}};
    for (const auto& l : levels) {
        ReportPrintf(reportFile, "%s", l.label);
        ok = ok && SetVccVolts(l.volts);
        Sleep(10);
        uint16_t millivolts = 0;
        ok = ok && ReadAdc(&millivolts);
        if (ok)
            ReportPrintf(reportFile, "%4.4d \n", millivolts);
        else
            ReportPrintf(reportFile, "\n");
    }
    ok = p.SetDacRamp(0, 0, 1000) && ok;
    ok = Code(CTRL_SupplyOff) && ok;
    return ok ? 1 : 0;
}
