// The load and save parameter dialogs and the file choosers behind FileIO.
#pragma once
#include "buffer/file_io_dialogs.h"
#include "buffer/file_io_param.h"

#include <QDialog>

#include <string>
#include <vector>

class CColorStatic;
class QFileDialog;
class QButtonGroup;
class QComboBox;
class QFormLayout;
class QVBoxLayout;
class QLineEdit;
class CDataExchange;

// Highest address and size the dialogs accept for the buffer side and the file side.
uint64_t MaxDialogBufferValue();
uint64_t MaxDialogFileAddress();

// What the two parameter dialogs share: the FileIOParam they edit, its path shown in a
// CColorStatic, and the exchange run when they are shown and when OK is pressed.
class CFileParamDialog : public QDialog {
    Q_OBJECT
public:
    void SetParam(const FileIOParam& param);
    void GetParam(FileIOParam& param) const;
    // Reads the fields; false (dialog stays open) on a refused field.
    bool DoDataExchange(bool save);
    void accept() override;

protected:
    CFileParamDialog(QWidget* parent, const char* id, const char* title, const char* pathId);
    void showEvent(QShowEvent* event) override;
    // The dialog's own fields, in its exchange order, before the path text.
    virtual void ExchangeFields(CDataExchange& dx, FileIOParam& param) = 0;
    QFormLayout* form_;
    QVBoxLayout* layout_;

private:
    void LoadOnce();
    FileIOParam param_;
    bool loaded_ = false;
    CColorStatic* path_;
};

// "Load A File To Buffer": path 1027, combos 1206 format, 1207 From File Mode, 1208 To
// Buffer Mode; edits 1210 From File Address, 1211 To Buffer Address, 1220 Buffer Size;
// radio buttons 1296, 1054, 1055, 1056 (ClearMode 0..3); OK 1, Cancel 2.
class CLoadFileDialog : public CFileParamDialog {
    Q_OBJECT
public:
    explicit CLoadFileDialog(QWidget* parent = nullptr);

protected:
    void ExchangeFields(CDataExchange& dx, FileIOParam& param) override;

private:
    QComboBox* format_;
    QComboBox* fileMode_;
    QComboBox* bufferMode_;
    QButtonGroup* clear_;
};

// "Save Buffer To A File": path 1064, combo 1221 format, combo 1222 Buffer Mode; edits
// 1223 From Buffer Address, 1058 Buffer Size; OK 1, Cancel 2.
class CSaveBufDialog : public CFileParamDialog {
    Q_OBJECT
public:
    explicit CSaveBufDialog(QWidget* parent = nullptr);

protected:
    void ExchangeFields(CDataExchange& dx, FileIOParam& param) override;

private:
    QComboBox* format_;
    QComboBox* bufferMode_;
};

// The dialogs as FileIO sees them; InstallFileIODialogs makes them current.
class QtFileIODialogs : public FileIODialogs {
public:
    int ChooseOpenPath(const char* title, const char* folder, std::string& path) override;
    int ChooseSavePath(const char* title, const char* folder, std::string& path) override;
    int EditLoadParam(FileIOParam& param) override;
    int EditSaveParam(FileIOParam& param) override;
};
void InstallFileIODialogs();

// A file chooser of the project and NAND setting commands. Names match the filters in
// either letter case.
struct FileChoice {
    bool save = false; // else the file must exist
    std::string title;
    std::vector<std::string> filters; // e.g. "Project Files (*.PRJ)"
    std::string defaultSuffix;        // given to a name typed without one
    std::string folder;
    std::string fileName; // offered at first
};
// Sets the dialog up for the choice (ChooseFile shows it).
void SetUpFileDialog(QFileDialog& dialog, const FileChoice& choice);
// 1 with the chosen path, 0 after Cancel.
int ChooseFile(const FileChoice& choice, std::string& path, QWidget* parent);
