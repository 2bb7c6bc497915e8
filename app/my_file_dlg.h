// The file dialog of the data-file and project commands: the framework's own, unchanged.
#pragma once
#include <QFileDialog>

class CMyFileDlg : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
};
