// Message boxes as Qt dialogs captioned "Quorvex-R720", owned by the window that has the
// keyboard focus (none when no window has it).
#pragma once
#include "core/messages.h"

class QtMessageBoxSink : public MessageBoxSink {
public:
    int Show(BoxIcon icon, BoxButtons buttons, const std::string& text) override;
};
