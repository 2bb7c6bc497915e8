#include "ui/exchange.h"

#include "ui/dialog_owner.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

namespace {

ExchangeBoxHandler& Handler()
{
    static ExchangeBoxHandler handler;
    return handler;
}

QString Text(QLineEdit* edit, int maxChars) { return edit->text().left(maxChars); }

} // namespace

QLineEdit* CDataExchange::PrepareEditCtrl(int id)
{
    if (!dialog)
        return nullptr;
    QLineEdit* edit = dialog->findChild<QLineEdit*>(QString::number(id));
    // Also set when nothing was found, so a later refusal does not focus an earlier field.
    lastControl = edit;
    return edit;
}

QLineEdit* CDataExchange::PrepareEditCtrl(QLineEdit* edit)
{
    lastControl = edit;
    return edit;
}

void CDataExchange::Fail()
{
    failed = true;
    if (lastControl)
        lastControl->setFocus();
}

void SetExchangeBoxHandler(ExchangeBoxHandler handler) { Handler() = std::move(handler); }

void ShowExchangeBox(ExchangeBox kind, const std::string& text)
{
    if (Handler()) {
        Handler()(kind, text);
        return;
    }
    QMessageBox::Icon icon = kind == ExchangeBox::Plain ? QMessageBox::NoIcon : QMessageBox::Warning;
    QString caption =
        kind == ExchangeBox::CaptionedWarning ? QStringLiteral("Quorvex-R720") : QApplication::applicationName();
    QMessageBox box(icon, caption, QString::fromStdString(text), QMessageBox::Ok, qv::dialogs::DialogOwner());
    box.exec();
}

namespace {

// The field a helper reads, or null: when the exchange has stopped, when the dialog has
// no such field, and when loading (the field then shows `shown()`).
template <class Shown>
QLineEdit* FieldToRead(CDataExchange& dx, QLineEdit* field, Shown shown)
{
    // Tested before PrepareEditCtrl, so lastControl stays on the field that was refused.
    if (dx.failed)
        return nullptr;
    QLineEdit* edit = dx.PrepareEditCtrl(field);
    if (edit && !dx.saveAndValidate) {
        edit->setText(QString::fromStdString(shown()));
        return nullptr;
    }
    return edit;
}

void Refuse(CDataExchange& dx, ExchangeBox kind, const std::string& text)
{
    // The box comes first, so the field gets the focus only after the user has closed it.
    ShowExchangeBox(kind, text);
    dx.Fail();
}

void Refuse(CDataExchange& dx, qv::exchange::Refusal r)
{
    if (r == qv::exchange::Refusal::Range)
        Refuse(dx, ExchangeBox::Warning, qv::exchange::Range32Message());
    else
        Refuse(dx, ExchangeBox::Plain, qv::exchange::kInvalidCharacters);
}

// A value with a unit: stored and shown again as typed (case folded) when accepted.
template <class Parse>
void ExchangeUnitField(CDataExchange& dx, QLineEdit* edit, int32_t& value, Parse parse)
{
    int32_t v = 0;
    std::string canonical;
    qv::exchange::Refusal r = parse(Text(edit, 31).toStdString(), v, canonical);
    if (r != qv::exchange::Refusal::None)
        return Refuse(dx, r);
    value = v;
    edit->setText(QString::fromStdString(canonical));
}

} // namespace

void ExchangeNumberField(CDataExchange& dx, int id, uint64_t& value, int radix)
{
    // Checked here too, because the lookup would replace lastControl before the overload could
    // test failed.
    if (!dx.failed)
        ExchangeNumberField(dx, dx.PrepareEditCtrl(id), value, radix);
}

void ExchangeNumberField(CDataExchange& dx, QLineEdit* field, uint64_t& value, int radix)
{
    QLineEdit* edit = FieldToRead(dx, field, [&] { return qv::exchange::FormatNumber(value, radix); });
    if (!edit)
        return;
    uint64_t v = 0;
    if (!qv::exchange::ParseNumber(Text(edit, 64).toStdString(), radix, v))
        return Refuse(dx, ExchangeBox::Plain, qv::exchange::kInvalidCharacters);
    value = v;
}

void ValidateRange64(CDataExchange& dx, uint64_t value, uint64_t minimum, uint64_t maximum)
{
    if (dx.failed || !dx.saveAndValidate)
        return;
    if (value < minimum || value > maximum)
        Refuse(dx, ExchangeBox::Warning, qv::exchange::RangeMessage(minimum, maximum));
}

void ExchangeDecimalField(CDataExchange& dx, int id, uint32_t& value)
{
    if (!dx.failed)
        ExchangeDecimalField(dx, dx.PrepareEditCtrl(id), value);
}

void ExchangeDecimalField(CDataExchange& dx, QLineEdit* field, uint32_t& value)
{
    QLineEdit* edit = FieldToRead(dx, field, [&] { return qv::exchange::FormatDecimal(value); });
    if (!edit)
        return;
    uint32_t v = 0;
    if (!qv::exchange::ParseDecimal(Text(edit, 31).toStdString(), v))
        return Refuse(dx, ExchangeBox::CaptionedWarning, qv::exchange::kInvalidCharacters);
    value = v;
}

void ExchangeVoltageField(CDataExchange& dx, int id, int32_t& millivolts)
{
    if (!dx.failed)
        ExchangeVoltageField(dx, dx.PrepareEditCtrl(id), millivolts);
}

void ExchangeVoltageField(CDataExchange& dx, QLineEdit* field, int32_t& millivolts)
{
    QLineEdit* edit = FieldToRead(dx, field, [&] { return qv::exchange::FormatVoltage(millivolts); });
    if (edit)
        ExchangeUnitField(dx, edit, millivolts, qv::exchange::ParseVoltage);
}

void ExchangeTimeField(CDataExchange& dx, int id, int32_t& value, int32_t unit)
{
    if (!dx.failed)
        ExchangeTimeField(dx, dx.PrepareEditCtrl(id), value, unit);
}

void ExchangeTimeField(CDataExchange& dx, QLineEdit* field, int32_t& value, int32_t unit)
{
    QLineEdit* edit = FieldToRead(dx, field, [&] { return qv::exchange::FormatTime(value, unit); });
    if (edit)
        ExchangeUnitField(dx, edit, value, [unit](const std::string& text, int32_t& v, std::string& canonical) {
            return qv::exchange::ParseTime(text, unit, v, canonical);
        });
}
