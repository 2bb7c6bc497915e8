#include "ui/exchange.h"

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

QString Text(QLineEdit* edit, int maxChars)
{
    return edit->text().left(maxChars);
}

} // namespace

QLineEdit* CDataExchange::PrepareEditCtrl(int id)
{
    if (!dialog)
        return nullptr;
    QLineEdit* edit = dialog->findChild<QLineEdit*>(QString::number(id));
    lastControl = edit;
    return edit;
}

void CDataExchange::Fail()
{
    failed = true;
    if (lastControl)
        lastControl->setFocus();
}

void SetExchangeBoxHandler(ExchangeBoxHandler handler)
{
    Handler() = std::move(handler);
}

void ShowExchangeBox(ExchangeBox kind, const std::string& text)
{
    if (Handler()) {
        Handler()(kind, text);
        return;
    }
    QWidget* owner = QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr;
    QMessageBox::Icon icon = kind == ExchangeBox::Plain ? QMessageBox::NoIcon : QMessageBox::Warning;
    QString caption = kind == ExchangeBox::CaptionedWarning ? QStringLiteral("Quorvex-R720")
                                                            : QApplication::applicationName();
    QMessageBox box(icon, caption, QString::fromStdString(text), QMessageBox::Ok, owner);
    box.exec();
}

void ExchangeNumberField(CDataExchange& dx, int id, uint64_t& value, int radix)
{
    if (dx.failed)
        return;
    QLineEdit* edit = dx.PrepareEditCtrl(id);
    if (!edit)
        return;
    if (!dx.saveAndValidate) {
        edit->setText(QString::fromStdString(exchange::FormatNumber(value, radix)));
        return;
    }
    uint64_t v = 0;
    if (!exchange::ParseNumber(Text(edit, 64).toStdString(), radix, v)) {
        ShowExchangeBox(ExchangeBox::Plain, exchange::kInvalidCharacters);
        dx.Fail();
        return;
    }
    value = v;
}

void ValidateRange64(CDataExchange& dx, uint64_t value, uint64_t minimum, uint64_t maximum)
{
    if (dx.failed || !dx.saveAndValidate)
        return;
    if (value < minimum || value > maximum) {
        ShowExchangeBox(ExchangeBox::Warning, exchange::RangeMessage(minimum, maximum));
        dx.Fail();
    }
}

void ExchangeDecimalField(CDataExchange& dx, int id, uint32_t& value)
{
    if (dx.failed)
        return;
    QLineEdit* edit = dx.PrepareEditCtrl(id);
    if (!edit)
        return;
    if (!dx.saveAndValidate) {
        edit->setText(QString::fromStdString(exchange::FormatDecimal(value)));
        return;
    }
    uint32_t v = 0;
    if (!exchange::ParseDecimal(Text(edit, 31).toStdString(), v)) {
        ShowExchangeBox(ExchangeBox::CaptionedWarning, exchange::kInvalidCharacters);
        dx.Fail();
        return;
    }
    value = v;
}

namespace {

void Refuse(CDataExchange& dx, exchange::Refusal r)
{
    ShowExchangeBox(r == exchange::Refusal::Range ? ExchangeBox::Warning : ExchangeBox::Plain,
                    r == exchange::Refusal::Range ? exchange::Range32Message() : exchange::kInvalidCharacters);
    dx.Fail();
}

} // namespace

void ExchangeVoltageField(CDataExchange& dx, int id, int32_t& millivolts)
{
    if (dx.failed)
        return;
    QLineEdit* edit = dx.PrepareEditCtrl(id);
    if (!edit)
        return;
    if (!dx.saveAndValidate) {
        edit->setText(QString::fromStdString(exchange::FormatVoltage(millivolts)));
        return;
    }
    int32_t mv = 0;
    std::string canonical;
    exchange::Refusal r = exchange::ParseVoltage(Text(edit, 31).toStdString(), mv, canonical);
    if (r != exchange::Refusal::None)
        return Refuse(dx, r);
    millivolts = mv;
    edit->setText(QString::fromStdString(canonical));
}

void ExchangeTimeField(CDataExchange& dx, int id, int32_t& value, int32_t unit)
{
    if (dx.failed)
        return;
    QLineEdit* edit = dx.PrepareEditCtrl(id);
    if (!edit)
        return;
    if (!dx.saveAndValidate) {
        edit->setText(QString::fromStdString(exchange::FormatTime(value, unit)));
        return;
    }
    int32_t v = 0;
    std::string canonical;
    exchange::Refusal r = exchange::ParseTime(Text(edit, 31).toStdString(), unit, v, canonical);
    if (r != exchange::Refusal::None)
        return Refuse(dx, r);
    value = v;
    edit->setText(QString::fromStdString(canonical));
}
