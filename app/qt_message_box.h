// Message boxes as Qt dialogs captioned "Quorvex-R720", owned by qv::dialogs::DialogOwner():
// the open modal dialog, else the main window.
#pragma once
#include "core/messages.h"

class QtMessageBoxSink : public MessageBoxSink {
public:
    int Show(BoxIcon icon, BoxButtons buttons, const std::string& text) override;
};
