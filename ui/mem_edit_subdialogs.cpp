#include "ui/mem_edit_subdialogs.h"

#include "ui/dialog_common.h"
#include "ui/exchange.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The largest width that is accepted: 0x400 passes, 0x401 is refused.
constexpr uint64_t kMaxWidth = 0x400;

std::string FillCodeRangeMessage()
{
    // Gives "Value must be in the range 0h(0) to FFh(255)."
    char text[96];
    std::snprintf(text, sizeof text, "Value must be in the range %lXh(%ld) to %lXh(%ld).", 0ul, 0l, 255ul, 255l);
    return text;
}

// A width of 0 has no groups to swap: refused, with 1 as the least value.
std::string WidthRangeMessage(unsigned minimum)
{
    char text[96];
    std::snprintf(text, sizeof text, "Value must be in the range %Xh(%d) to %Xh(%d).", minimum,
                  static_cast<int>(minimum), static_cast<unsigned>(kMaxWidth), static_cast<int>(kMaxWidth));
    return text;
}

} // namespace

CMemEditNumbers::CMemEditNumbers(int id, const char* title, int radix, uint64_t size, std::vector<Field> fields,
                                 QWidget* parent)
    : QDialog(parent), radix_(radix), lastAddress_(size > 0 ? size - 1 : 0), fields_(std::move(fields))
{
    setObjectName(QString::number(id));
    setWindowTitle(QString::fromLatin1(title));
    auto* form = new QFormLayout;
    for (const Field& f : fields_) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::number(f.id));
        form->addRow(QString::fromLatin1(f.label), edit);
    }
    auto* buttons = new QHBoxLayout;
    qv::dialogs::AddOkCancel(this, buttons);
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("9"));
    help->setAutoDefault(false);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    DoDataExchange(false);
}

bool CMemEditNumbers::DoDataExchange(bool save)
{
    CDataExchange dx(this, save);
    std::vector<uint64_t> values;
    for (const Field& f : fields_) {
        uint64_t v = f.value;
        if (f.kind == Kind::Address) {
            ExchangeNumberField(dx, f.id, v, radix_);
            ValidateRange64(dx, v, 0, lastAddress_);
        } else if (QLineEdit* edit = dx.PrepareEditCtrl(f.id); edit && !dx.failed) {
            if (!save) {
                edit->setText(QString::fromStdString(qv::exchange::FormatNumber(v, radix_)));
            } else if (!qv::exchange::ParseNumber(edit->text().left(64).toStdString(), radix_, v)) {
                ShowExchangeBox(ExchangeBox::Plain, qv::exchange::kInvalidCharacters);
                dx.Fail();
            } else if (f.kind == Kind::FillCode && v > 255) {
                ShowExchangeBox(ExchangeBox::Warning, FillCodeRangeMessage());
                dx.Fail();
            } else if (f.kind == Kind::Width && (v == 0 || v > kMaxWidth)) {
                ShowExchangeBox(ExchangeBox::Warning, WidthRangeMessage(v == 0 ? 1 : 0));
                dx.Fail();
            }
        }
        if (dx.failed)
            return false;
        values.push_back(v);
    }
    if (save)
        for (size_t i = 0; i < fields_.size(); ++i)
            fields_[i].value = values[i];
    return true;
}

void CMemEditNumbers::accept()
{
    // A refused field skips the base call, which is what keeps the dialog open.
    if (DoDataExchange(true))
        QDialog::accept();
}

CMemEditFill::CMemEditFill(const BufferRange& s, int radix, uint64_t size, QWidget* parent)
    : CMemEditNumbers(142, "Buffer Fill", radix, size,
                      {{1142, "From", Kind::Address, s.from},
                       {1141, "To", Kind::Address, s.to},
                       {1140, "Fill Code", Kind::FillCode, s.value}},
                      parent)
{
}

BufferRange CMemEditFill::Settings() const { return {Value(0), Value(1), static_cast<uint32_t>(Value(2))}; }

CMemEditCopy::CMemEditCopy(const BufferCopy& s, int radix, uint64_t size, QWidget* parent)
    : CMemEditNumbers(143, "Buffer Copy", radix, size,
                      {{1144, "From", Kind::Address, s.from},
                       {1145, "To", Kind::Address, s.to},
                       {1146, "Destination", Kind::Address, s.destination}},
                      parent)
{
}

BufferCopy CMemEditCopy::Settings() const { return {Value(0), Value(1), Value(2)}; }

CMemEditSwap::CMemEditSwap(const BufferRange& s, int radix, uint64_t size, QWidget* parent)
    : CMemEditNumbers(144, "Word Swap", radix, size,
                      {{1148, "Word Width", Kind::Width, s.value},
                       {1149, "From", Kind::Address, s.from},
                       {1151, "To", Kind::Address, s.to}},
                      parent)
{
}

BufferRange CMemEditSwap::Settings() const { return {Value(1), Value(2), static_cast<uint32_t>(Value(0))}; }
