// Data exchange of dialog fields: binds the parsing rules of exchange_parse.h to the
// dialog's edit fields, found by object name = control id or given by pointer.
#pragma once
#include "ui/exchange_parse.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
class QLineEdit;

// Direction and state of one exchange, in the manner of the framework's CDataExchange.
class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool saveAndValidate) : dialog(dialog), saveAndValidate(saveAndValidate) {}
    // The edit field with object name `id`; null when the dialog has none.
    QLineEdit* PrepareEditCtrl(int id);
    // A field the dialog holds a pointer to (pages whose ids may repeat).
    QLineEdit* PrepareEditCtrl(QLineEdit* edit);
    // Stops the exchange: later helpers do nothing, the field gets the focus.
    void Fail();

    QWidget* dialog;
    bool saveAndValidate;
    bool failed = false;
    QWidget* lastControl = nullptr;
};

// How a refusal is shown: the framework's plain box (OK, no icon), its warning box, or
// the captioned warning "Quorvex-R720" owned by the window with the focus.
enum class ExchangeBox { Plain, Warning, CaptionedWarning };
using ExchangeBoxHandler = std::function<void(ExchangeBox, const std::string&)>;
// Replaces the modal boxes (tests); an empty handler restores them.
void SetExchangeBoxHandler(ExchangeBoxHandler handler);
void ShowExchangeBox(ExchangeBox kind, const std::string& text);

void ExchangeNumberField(CDataExchange& dx, int id, uint64_t& value, int radix);
void ValidateRange64(CDataExchange& dx, uint64_t value, uint64_t minimum, uint64_t maximum);
void ExchangeDecimalField(CDataExchange& dx, int id, uint32_t& value);
void ExchangeVoltageField(CDataExchange& dx, int id, int32_t& millivolts);
void ExchangeTimeField(CDataExchange& dx, int id, int32_t& value, int32_t unit);
// The same on a field given by pointer (null: nothing happens).
void ExchangeNumberField(CDataExchange& dx, QLineEdit* edit, uint64_t& value, int radix);
void ExchangeDecimalField(CDataExchange& dx, QLineEdit* edit, uint32_t& value);
void ExchangeVoltageField(CDataExchange& dx, QLineEdit* edit, int32_t& millivolts);
void ExchangeTimeField(CDataExchange& dx, QLineEdit* edit, int32_t& value, int32_t unit);
