// Puts the subsystems behind the shell's seams: the device selection dialog, the device
// data loader, the progress dialog, the insertion dialog, the event pump of the long
// operations, the statistics dialog, the load and save dialogs and the option,
// configuration and parameter sheets.
// The program calls it once before start-up, after the application object exists; tests
// of the shell leave the seams as they are.
#pragma once

class QWidget;

void InstallSubsystems();
// The main window the progress and insertion dialogs centre on (after start-up made it).
void SetSubsystemsMainWindow(QWidget* mainWindow);
void RemoveSubsystems();
