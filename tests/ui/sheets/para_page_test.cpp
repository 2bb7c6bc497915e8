// The programming parameter sheet: its boxes and labels, the value checks of each kind,
// and OK writing every value only when all of them pass.
#include "ui/para_page.h"

#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "tests/support/message_recorder.h"
#include "tests/ui/sheets/sheet_test_support.h"
#include "ui/para_values.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

using sheettest::InPage;
using sheettest::WithSheet;

namespace {

// Expected positions go through the same dialog-unit mapping with the sheet page font, so the
// comparisons below can be exact to the pixel whatever size that font has.
QRect Proto(TemplateRect r) { return MapDialogRect(SheetPageFont(), r); }
std::string Str(const QString& s) { return s.toStdString(); }

// A family-variable table with its names; entries may stay empty.
struct Family {
    // Owns the variables while the tables hold only raw pointers to them, so a Family has to
    // outlive every use of a page built on it.
    std::vector<std::unique_ptr<TFamVar>> owned;
    KernelTables tables;
    TVarName names;

    TFamVar* Add(int kind, const char* name, int32_t raw, int shown = 1, int unitOrMode = 0)
    {
        auto v = std::make_unique<TFamVar>();
        v->kind = kind;
        v->shown = shown;
        v->raw = raw;
        v->slot = static_cast<int16_t>(tables.familyVariables.size());
        if (kind == qv::para::Voltage)
            v->rangeMode = static_cast<int16_t>(unitOrMode);
        if (kind == qv::para::Timing)
            v->unit = unitOrMode;
        names.names.push_back(name ? name : "");
        tables.familyVariables.push_back(v.get());
        owned.push_back(std::move(v));
        return owned.back().get();
    }
    void AddEmpty()
    {
        names.names.push_back("");
        tables.familyVariables.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(tables.familyVariables.size()); }
};

class ParaSheet : public dlgtest::DialogTest {
protected:
    // Showing the page matters to the tests: a child widget reports itself visible only when its
    // parent is shown too.
    std::unique_ptr<CParaPage> Page(Family& f)
    {
        // The page index is global, so it is reset to keep one page from depending on those made
        // before it.
        NextParaPageIndex = 0;
        auto page = std::make_unique<CParaPage>(f.Count(), &f.tables, &f.names);
        page->show();
        return page;
    }
    // Collects texts in table order, not screen order, and passes over entries that got no label.
    std::vector<std::string> Labels(const CParaPage& page, const Family& f)
    {
        std::vector<std::string> out;
        for (int j = 0; j < f.Count(); ++j)
            if (page.Label(j))
                out.push_back(Str(page.Label(j)->text()));
        return out;
    }
    dlgtest::Boxes boxes;
    qvtest::MessageRecorder rec;
};

TEST_F(ParaSheet, BoxesInKindOrderWithNumberedLabels)
{
    Family f;
    f.Add(qv::para::Constant, "ClockRate", 30000000);
    f.Add(qv::para::Voltage, "VCC", 3300);
    f.Add(qv::para::Voltage, "VPP", 12000, 1, 2);
    f.AddEmpty();
    f.Add(qv::para::Timing, "tWP", 50, 1, 1);
    f.Add(qv::para::Voltage, "Hidden", 1000, 0);
    f.Add(qv::para::Voltage, "NotOne", 1000, 2);
    f.Add(qv::para::Voltage, nullptr, 5000);
    f.Add(qv::para::Timing, "tW", 20, 1, 0);
    auto page = Page(f);

    EXPECT_EQ(Labels(*page, f),
              (std::vector<std::string>{"&1.ClockRate", "&1.VCC", "&2.VPP", "&1.tWP", "&3.", "&2.tW"}));
    EXPECT_EQ(Str(page->Edit(1)->text()), "3.3V");
    EXPECT_EQ(Str(page->Edit(2)->text()), "12.V");
    EXPECT_EQ(Str(page->Edit(4)->text()), "5.ms");
    EXPECT_EQ(Str(page->Edit(8)->text()), "20.us");
    EXPECT_EQ(Str(page->Edit(0)->text()), "30000000");
    EXPECT_EQ(page->Label(1)->buddy(), page->Edit(1));
    EXPECT_TRUE(page->Edit(8)->isVisible());
    for (int j : {3, 5, 6})
        EXPECT_EQ(page->Edit(j), nullptr) << j;
    EXPECT_EQ(page->Edit(1)->objectName(), "101");
    EXPECT_EQ(page->Edit(4)->objectName(), "204");
    EXPECT_EQ(page->Edit(0)->objectName(), "300");

    // "Voltages" (three: two rows), "Timmings", "Constants", each a third of a label lower.
    const QRect box = Proto({5, 8, 240, 28});
    const int rowStep = static_cast<int>(Proto({132, 18, 55, 12}).height() * 1.125);
    const int gap = Proto({10, 18, 55, 12}).height() / 3;
    const QRect v = InPage(page->KindBox(0), page.get()), t = InPage(page->KindBox(1), page.get());
    const QRect c = InPage(page->KindBox(2), page.get());
    EXPECT_EQ(Str(page->KindBox(0)->title()), "Voltages");
    EXPECT_EQ(Str(page->KindBox(1)->title()), "Timmings");
    EXPECT_EQ(Str(page->KindBox(2)->title()), "Constants");
    EXPECT_EQ(v.topLeft(), box.topLeft());
    EXPECT_EQ(v.height(), box.height() + rowStep);
    EXPECT_EQ(t.top(), v.bottom() + 1 + gap);
    EXPECT_EQ(t.height(), box.height());
    EXPECT_EQ(c.top(), t.bottom() + 1 + gap);
    // Two per row: VCC and VPP side by side, the third voltage below VCC.
    const QRect e1 = InPage(page->Edit(1), page.get()), e2 = InPage(page->Edit(2), page.get());
    const QRect e7 = InPage(page->Edit(7), page.get());
    EXPECT_EQ(e1.top(), e2.top());
    EXPECT_EQ(e2.left() - e1.left(), Proto({132, 18, 55, 12}).left() - Proto({10, 18, 55, 12}).left());
    EXPECT_EQ(e7.left(), e1.left());
    EXPECT_EQ(e7.top() - e1.top(), rowStep);
}

TEST_F(ParaSheet, OnlyConstantsOrNothingShown)
{
    Family constants;
    constants.Add(qv::para::Constant, "A", 1);
    constants.Add(qv::para::Constant, "B", 2);
    auto page = Page(constants);
    EXPECT_EQ(page->KindBox(0), nullptr);
    EXPECT_EQ(page->KindBox(1), nullptr);
    EXPECT_EQ(InPage(page->KindBox(2), page.get()).topLeft(), Proto({5, 8, 240, 28}).topLeft());

    Family hidden;
    hidden.Add(qv::para::Voltage, "VCC", 3300, 0);
    auto empty = Page(hidden);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(empty->KindBox(kind), nullptr);
    EXPECT_TRUE(empty->DoDataExchange(true));
    EXPECT_EQ(
        WithSheet([&] { return EditProgrammingParameters(nullptr, hidden.Count(), &hidden.tables, &hidden.names); },
                  [](COptionsDialog& sheet) {
                      EXPECT_EQ(Str(sheet.windowTitle()), "Programming Parameters");
                      EXPECT_EQ(sheet.Page(0)->objectName(), "174");
                      sheettest::PressOk(sheet);
                  }),
        1);
}

TEST_F(ParaSheet, MnemonicsRunFromOneToNineThenLetters)
{
    Family f;
    for (int i = 0; i < 11; ++i)
        f.Add(qv::para::Voltage, ("V" + std::to_string(i)).c_str(), 1000);
    f.Add(qv::para::Timing, "T", 10);
    auto page = Page(f);
    EXPECT_EQ(Str(page->Label(8)->text()), "&9.V8");
    EXPECT_EQ(Str(page->Label(9)->text()), "&a.V9");
    EXPECT_EQ(Str(page->Label(10)->text()), "&b.V10");
    EXPECT_EQ(Str(page->Label(11)->text()), "&1.T");
}

TEST_F(ParaSheet, EachKindChecksItsRange)
{
    const std::string invalid = "Invalid characters found: ";
    struct Case {
        int kind, unitOrMode;
        const char* text;
        bool accepted;
        int32_t raw;     // stored when accepted
        ExchangeBox box; // shown when refused
        const char* message;
    } cases[] = {
        {qv::para::Voltage, 2, "19.76V", true, 19760, {}, ""},
        {qv::para::Voltage, 2, "19.77V", false, 0, ExchangeBox::Warning, "Value must be in the range 0.00 to 19.76."},
        {qv::para::Voltage, 0, "6.V", true, 6000, {}, ""},
        {qv::para::Voltage, 1, "6.01V", false, 0, ExchangeBox::Warning, "Value must be in the range 0.00 to 6.00."},
        {qv::para::Voltage, 3, "18.V", true, 18000, {}, ""},
        {qv::para::Voltage, 3, "18.01V", false, 0, ExchangeBox::Warning, "Value must be in the range 0.00 to 18.00."},
        {qv::para::Voltage, 0, "-1V", false, 0, ExchangeBox::Warning, "Value must be in the range 0.00 to 6.00."},
        {qv::para::Voltage, 0, "5", false, 0, ExchangeBox::Plain, invalid.c_str()},
        {qv::para::Voltage, 0, "5 V", false, 0, ExchangeBox::Plain, invalid.c_str()},
        {qv::para::Voltage, 0, "5.V", true, 5000, {}, ""},
        {qv::para::Voltage, 0, ".V", true, 0, {}, ""},
        {qv::para::Timing, 0, "999us", true, 999, {}, ""},
        {qv::para::Timing, 0, "1000us", false, 0, ExchangeBox::Warning, "Value must be in the range 0 to 999."},
        {qv::para::Timing, 1, "999.9ms", true, 9999, {}, ""},
        {qv::para::Timing, 1, "1000ms", false, 0, ExchangeBox::Warning, "Value must be in the range  0.0 to 999.9."},
        {qv::para::Timing, 2, "1s", true, 10, {}, ""},
        {qv::para::Timing, 1, "20", false, 0, ExchangeBox::Plain, invalid.c_str()},
        {qv::para::Constant, 0, "30000000", true, 30000000, {}, ""},
        {qv::para::Constant, 0, "30000001", false, 0, ExchangeBox::Warning,
         "Value must be in the range 0 to 30000000."},
        {qv::para::Constant, 0, "12a", false, 0, ExchangeBox::CaptionedWarning, invalid.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.shown.clear();
        Family f;
        TFamVar* v = f.Add(c.kind, "X", 7, 1, c.unitOrMode);
        auto page = Page(f);
        page->Edit(0)->setText(c.text);
        EXPECT_EQ(page->DoDataExchange(true), c.accepted);
        EXPECT_EQ(v->raw, c.accepted ? c.raw : 7);
        if (c.accepted) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].first, c.box);
            EXPECT_EQ(boxes.shown[0].second, c.message);
            EXPECT_EQ(page->FailedField(), page->Edit(0));
        }
    }
}

TEST_F(ParaSheet, RefusedFieldLeavesEveryVariableAsItWas)
{
    Family f;
    TFamVar* vcc = f.Add(qv::para::Voltage, "VCC", 3300);
    TFamVar* twp = f.Add(qv::para::Timing, "tWP", 50, 1, 1);
    TFamVar* clock = f.Add(qv::para::Constant, "ClockRate", 1000);
    auto act = [&](const char* clockText, bool cancel) {
        return [=](COptionsDialog& sheet) {
            auto* page = static_cast<CParaPage*>(sheet.Page(0));
            page->Edit(0)->setText("3.0V");
            page->Edit(1)->setText("2.5ms");
            page->Edit(2)->setText(clockText);
            sheettest::PressOk(sheet);
            if (cancel)
                sheettest::PressCancel(sheet);
        };
    };
    auto open = [&] { return EditProgrammingParameters(nullptr, f.Count(), &f.tables, &f.names); };
    // The constant is refused: OK stays, the voltage and timing already checked are not written.
    EXPECT_EQ(WithSheet(open, act("30000001", true)), 0);
    EXPECT_EQ(vcc->raw, 3300);
    EXPECT_EQ(twp->raw, 50);
    EXPECT_EQ(clock->raw, 1000);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // All pass: all are written.
    EXPECT_EQ(WithSheet(open, act("2000000", false)), 1);
    EXPECT_EQ(vcc->raw, 3000);
    EXPECT_EQ(twp->raw, 25);
    EXPECT_EQ(clock->raw, 2000000);
}

TEST_F(ParaSheet, UnknownUnitOrRangeModeIsShownReadOnlyAndSkipped)
{
    Family f;
    TFamVar* bad = f.Add(qv::para::Timing, "tX", 40, 1, 3);
    TFamVar* odd = f.Add(qv::para::Voltage, nullptr, 3300, 1, 5);
    TFamVar* vcc = f.Add(qv::para::Voltage, "VCC", 3300);
    auto page = Page(f);
    EXPECT_TRUE(page->Edit(0)->isReadOnly());
    EXPECT_TRUE(page->Edit(1)->isReadOnly());
    EXPECT_FALSE(page->Edit(2)->isReadOnly());
    EXPECT_EQ(Str(page->Edit(0)->text()), "40.");
    page->Edit(0)->setText("1ms");
    page->Edit(1)->setText("xx");
    page->Edit(2)->setText("5.V");
    EXPECT_TRUE(page->DoDataExchange(true));
    EXPECT_EQ(bad->raw, 40);
    EXPECT_EQ(odd->raw, 3300);
    EXPECT_EQ(vcc->raw, 5000);
    EXPECT_TRUE(boxes.shown.empty());
    std::vector<std::string> lines;
    for (const auto& l : rec.lines)
        lines.push_back(std::to_string(l.level) + " " + l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"3 Parameter #1 cannot be edited: its range mode 5 is unknown !",
                                               "3 Parameter tX cannot be edited: its unit 3 is unknown !"}));
}

} // namespace
