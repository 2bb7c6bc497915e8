// Puts the project file choosers and the project description dialog behind the shell's
// project dialog seam (part of InstallSubsystems).
#pragma once

void InstallProjectDialogs();
void RemoveProjectDialogs();
