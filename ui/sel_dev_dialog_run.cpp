// Device > Change's device selection over the device library file.
#include "core/messages.h"
#include "core/system_state.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"
#include "ui/sel_dev_dialog.h"

#include <memory>

int SelectDeviceFromLibrary(const char* libraryPath, DeviceSelection& chosen, QWidget* parent)
{
    if (!libraryPath || !*libraryPath)
        return 0;
    auto* stream = new fpstream(libraryPath, 0);
    if (!stream->Good()) {
        delete stream;
        LogMessage(LOG_Error, "Cannot not open file : %s !", libraryPath);
        return 0;
    }
    auto library = std::make_unique<TResourceFile>(stream);
    int result = 0;
    {
        CSelDevDialog dialog(library.get(), parent);
        if (!dialog.HasLibrary()) {
            ShowError("Wrong file format or file is corrupt !");
        } else if (dialog.exec() == QDialog::Accepted) {
            chosen = dialog.Selection();
            result = 1;
        }
    }
    // The dialog's lists are gone; now the vendors and the library.
    ResetVendorRegistry();
    SetCurrentDeviceLibrary(nullptr);
    library.reset();
    return result;
}
