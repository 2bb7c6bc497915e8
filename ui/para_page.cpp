#include "ui/para_page.h"

#include "core/messages.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "ui/exchange.h"
#include "ui/para_values.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string>

// Each page constructed takes the current value and leaves it one higher.
int NextParaPageIndex = 0;

namespace {

// The hidden prototypes of template 174, in dialog units.
constexpr TemplateRect kBox = {5, 8, 240, 28};          // 1001
constexpr TemplateRect kLabel = {10, 18, 55, 12};       // 1002
constexpr TemplateRect kEdit = {70, 18, 47, 12};        // 1003
constexpr TemplateRect kRightLabel = {132, 18, 55, 12}; // 1004
constexpr TemplateRect kPageTemplate = {0, 0, 250, 260};

const char* const kBoxCaptions[3] = {"Voltages", "Timmings", "Constants"};

// Gives an empty string, not null, when there is no name table or the slot has no name, so callers
// can append the result directly.
std::string DisplayName(const TVarName* names, const TFamVar& var)
{
    const char* name = names != nullptr ? names->Name(var.slot) : nullptr;
    return name != nullptr ? name : "";
}

} // namespace

CParaPage::CParaPage(int count, KernelTables* tables, const TVarName* names, QWidget* parent)
    : CSheetPage(parent), pageIndex_(NextParaPageIndex++), tables_(tables), names_(names)
{
    // With null tables the size is 0 and count_ becomes 0, which keeps the index checks below from
    // reaching tables_. A count above the table size is cut to it: 50 asked of 32 entries gives
    // 32.
    const int size = tables != nullptr ? static_cast<int>(tables->familyVariables.size()) : 0;
    count_ = std::clamp(count, 0, size);
    edits_.assign(static_cast<size_t>(count_), nullptr);
    labels_.assign(static_cast<size_t>(count_), nullptr);
    setObjectName(QString::number(kParaPageTemplate));
    setFont(SheetPageFont());
    setMinimumSize(MapDialogRect(font(), kPageTemplate).size());
}

TFamVar* CParaPage::Variable(int j) const
{
    // A null result means either j is out of range or the table entry itself is null, so callers
    // test the pointer before use.
    return j >= 0 && j < count_ ? tables_->familyVariables[static_cast<size_t>(j)] : nullptr;
}

QLineEdit* CParaPage::Edit(int j) const { return j >= 0 && j < count_ ? edits_[static_cast<size_t>(j)] : nullptr; }
QLabel* CParaPage::Label(int j) const { return j >= 0 && j < count_ ? labels_[static_cast<size_t>(j)] : nullptr; }

void CParaPage::Build()
{
    const QFont f = font();
    const QRect box = MapDialogRect(f, kBox), label = MapDialogRect(f, kLabel), edit = MapDialogRect(f, kEdit);
    const QRect right = MapDialogRect(f, kRightLabel);
    const QPoint labelAt = label.topLeft() - box.topLeft(), editAt = edit.topLeft() - box.topLeft();
    const int columnStep = right.left() - label.left();
    const int rowStep = static_cast<int>(right.height() * 1.125);
    int top = box.top();
    for (int kind = 0; kind < 3; ++kind) {
        int shown = 0;
        for (int j = 0; j < count_; ++j)
            if (const TFamVar* v = Variable(j); v && v->shown == 1 && v->kind == kind)
                ++shown;
        if (shown == 0)
            continue;
        const QRect boxRect(box.left(), top, box.width(), box.height() + ((shown + 1) / 2 - 1) * rowStep);
        auto* groupBox = new QGroupBox(QString::fromLatin1(kBoxCaptions[kind]), this);
        groupBox->setGeometry(boxRect);
        groupBox->show(); // the page may already be visible
        boxes_[static_cast<size_t>(kind)] = groupBox;
        int n = 0;
        for (int j = 0; j < count_; ++j) {
            TFamVar* v = Variable(j);
            if (!v || v->shown != 1 || v->kind != kind)
                continue;
            const QPoint cell(n % 2 * columnStep, n / 2 * rowStep);
            const std::string name = DisplayName(names_, *v);
            const std::string text = std::string("&") + qv::para::Mnemonic(n) + "." + name;
            auto* l = new QLabel(QString::fromLatin1(text.c_str()), groupBox);
            l->setGeometry(QRect(labelAt + cell, label.size()));
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            auto* e = new QLineEdit(groupBox);
            e->setGeometry(QRect(editAt + cell, edit.size()));
            e->setObjectName(QString::number(pageIndex_ + 100 * (kind + 1) + j));
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setBuddy(e);
            l->show();
            e->show();
            if (!qv::para::Editable(*v)) {
                // Its value could never pass a check: shown, not saved.
                e->setReadOnly(true);
                LogMessage(LOG_Warning, "Parameter %s cannot be edited: its %s %d is unknown !",
                           name.empty() ? ("#" + std::to_string(v->slot)).c_str() : name.c_str(),
                           kind == qv::para::Voltage ? "range mode" : "unit",
                           kind == qv::para::Voltage ? v->rangeMode : v->unit);
            }
            edits_[static_cast<size_t>(j)] = e;
            labels_[static_cast<size_t>(j)] = l;
            ++n;
        }
        top += boxRect.height() + label.height() / 3;
    }
    FitContents(MapDialogRect(f, kPageTemplate).size(), box.left());
}

std::vector<CParaPage::Field> CParaPage::FieldsInOrder() const
{
    std::vector<Field> fields;
    // Kind is the outer loop, so fields come box by box as they appear on the page. The first
    // field refused is therefore the first faulty one in reading order.
    for (int kind = 0; kind < 3; ++kind)
        for (int j = 0; j < count_; ++j)
            if (TFamVar* v = Variable(j); v && edits_[static_cast<size_t>(j)] && v->kind == kind)
                fields.push_back({v, edits_[static_cast<size_t>(j)]});
    return fields;
}

bool CParaPage::DoDataExchange(bool save)
{
    if (TakeFirstExchange())
        Build();
    failedField_ = nullptr;
    CDataExchange dx(this, save);
    // Every field is checked into its own temporary; the variables change only when all pass.
    std::vector<std::pair<TFamVar*, int32_t>> accepted;
    for (const Field& f : FieldsInOrder()) {
        TFamVar& v = *f.var;
        if (save && !qv::para::Editable(v))
            continue;
        int32_t raw = v.raw;
        uint32_t constant = static_cast<uint32_t>(v.raw);
        switch (v.kind) {
        case qv::para::Voltage: ExchangeVoltageField(dx, f.edit, raw); break;
        case qv::para::Timing: ExchangeTimeField(dx, f.edit, raw, v.unit); break;
        default: ExchangeDecimalField(dx, f.edit, constant); break;
        }
        if (!save)
            continue;
        const int64_t typed = v.kind == qv::para::Constant ? int64_t{constant} : int64_t{raw};
        if (!dx.failed) {
            const std::string refusal = qv::para::RangeRefusal(v, typed);
            if (!refusal.empty()) {
                ShowExchangeBox(ExchangeBox::Warning, refusal);
                dx.Fail();
            }
        }
        if (dx.failed) {
            failedField_ = dx.lastControl;
            return false;
        }
        accepted.emplace_back(&v, static_cast<int32_t>(typed));
    }
    for (const auto& [var, raw] : accepted)
        var->raw = raw;
    return true;
}

int EditProgrammingParameters(QWidget* parent, int count, KernelTables* tables, const TVarName* names)
{
    // The restart gives the page index 0 on each run, so its edit fields get the same object names
    // every time.
    NextParaPageIndex = 0;
    CParaDialog sheet(parent);
    sheet.AddPage(new CParaPage(count, tables, names), QStringLiteral("Page 1"));
    return sheet.exec() == QDialog::Accepted ? 1 : 0;
}
