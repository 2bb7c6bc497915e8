// Puts the subsystems behind the shell's seams: the device selection dialog, the device
// data loader and the group's commands, the progress dialog, the event pump of the long
// operations, the statistics dialog and the load and save dialogs. The program calls it
// once before start-up, after the application object exists; tests of the shell leave
// the seams as they are.
#pragma once

class QWidget;

void InstallSubsystems();
// The main window the progress dialog centres on (after start-up made it).
void SetSubsystemsMainWindow(QWidget* mainWindow);
void RemoveSubsystems();
