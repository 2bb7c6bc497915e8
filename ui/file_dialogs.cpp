#include "ui/file_dialogs.h"

#include "buffer/buffer.h"
#include "buffer/format_extensions.h"
#include "ui/color_static.h"
#include "ui/dialog_common.h"
#include "ui/dialog_owner.h"
#include "ui/exchange.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>
#include <limits>

uint64_t MaxDialogBufferValue() { return TBuffer::kMaxSize; }
// The largest value that is still positive as a signed 64-bit number, so the range message also
// prints it without a minus sign.
uint64_t MaxDialogFileAddress() { return static_cast<uint64_t>(std::numeric_limits<int64_t>::max()); }

namespace {

// The object name is what PrepareEditCtrl searches for. The form already sits in the dialog's
// layout, so addRow also makes the dialog the owner of the edit.
QLineEdit* AddEdit(QFormLayout* form, const char* label, int id)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::number(id));
    form->addRow(QString::fromLatin1(label), edit);
    return edit;
}

// Entry i shows the text of code i. ExchangeCombo stores the index itself as the code, so entries
// must not be sorted or left out. `save` is only handed on to `text`.
QComboBox* AddCombo(QFormLayout* form, const char* label, int id, int count, const char* (*text)(int, int), int save)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QString::number(id));
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromLatin1(text(i, save)));
    form->addRow(QString::fromLatin1(label), combo);
    return combo;
}

// Gives LaneModeText the two-argument form AddCombo expects; the second argument has no effect.
const char* LaneText(int mode, int) { return LaneModeText(mode); }

void ExchangeCombo(bool save, QComboBox* combo, uint16_t& code)
{
    // A combo without a selection has index -1, which is stored as 0. In the other direction a
    // code beyond the list, such as 9 among 7 entries, selects the first entry, and the next save
    // then stores 0.
    if (save)
        code = static_cast<uint16_t>(std::max(0, combo->currentIndex()));
    else
        combo->setCurrentIndex(code < combo->count() ? code : 0);
}

// The exchange comes first, because on saving the range check has to see the number just read from
// the field.
void ExchangeHex(CDataExchange& dx, int id, uint64_t& value, uint64_t maximum)
{
    ExchangeNumberField(dx, id, value, 16);
    ValidateRange64(dx, value, 0, maximum);
}

} // namespace

// The path and the form are placed here, before a derived constructor runs. Derived classes add
// rows to `form_` and put what belongs below it, such as radio buttons and OK/Cancel, into
// `layout_`.
CFileParamDialog::CFileParamDialog(QWidget* parent, const char* id, const char* title, const char* pathId)
    : QDialog(parent)
{
    setObjectName(id);
    setWindowTitle(title);
    layout_ = new QVBoxLayout(this);
    path_ = new CColorStatic;
    path_->setObjectName(pathId);
    layout_->addWidget(path_);
    form_ = new QFormLayout;
    layout_->addLayout(form_);
}

void CFileParamDialog::SetParam(const FileIOParam& param)
{
    param_ = param;
    // Makes the next LoadOnce fill the widgets again from the new parameters.
    loaded_ = false;
}

void CFileParamDialog::GetParam(FileIOParam& param) const { param = param_; }

bool CFileParamDialog::DoDataExchange(bool save)
{
    // The exchange works on a copy. If the third field is refused, the first two have changed only
    // `p`, and `param_` keeps its former values as a whole.
    FileIOParam p = param_;
    CDataExchange dx(this, save);
    ExchangeFields(dx, p);
    if (dx.failed)
        return false;
    path_->setText(QString::fromLocal8Bit(p.path));
    param_ = p;
    loaded_ = true;
    return true;
}

// Fills the widgets once per SetParam. Qt also sends show events when a minimised window is
// restored, and a second fill then would overwrite what the user has typed.
void CFileParamDialog::LoadOnce()
{
    if (!loaded_) {
        DoDataExchange(false);
        loaded_ = true;
    }
}

void CFileParamDialog::showEvent(QShowEvent* event)
{
    LoadOnce();
    QDialog::showEvent(event);
}

void CFileParamDialog::accept()
{
    // OK can be triggered from code before the dialog was ever shown. The widgets must be filled
    // first, or the save would read their initial state in place of the parameters.
    LoadOnce();
    if (DoDataExchange(true))
        QDialog::accept();
}

namespace {

// OK (1) and Cancel (2) at the end of the dialog.
void AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    qv::dialogs::AddOkCancel(dialog, row);
}

} // namespace

CLoadFileDialog::CLoadFileDialog(QWidget* parent) : CFileParamDialog(parent, "105", "Load A File To Buffer", "1027")
{
    format_ = AddCombo(form_, "File Format", 1206, 7, FileFormatText, 0);
    fileMode_ = AddCombo(form_, "From File Mode", 1207, kLaneModeCount, LaneText, 0);
    bufferMode_ = AddCombo(form_, "To Buffer Mode", 1208, kLaneModeCount, LaneText, 0);
    AddEdit(form_, "From File Address", 1210);
    AddEdit(form_, "To Buffer Address", 1211);
    AddEdit(form_, "Buffer Size", 1220);
    clear_ = new QButtonGroup(this);
    const int ids[kClearModeCount] = {1296, 1054, 1055, 1056};
    const char* texts[kClearModeCount] = {"Disable", "Clear buffer with blank state", "Clear buffer with zeros (0x00)",
                                          "Clear buffer with ones (0xFF)"};
    for (int i = 0; i < kClearModeCount; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(texts[i]));
        radio->setObjectName(QString::number(ids[i]));
        clear_->addButton(radio, i);
        layout_->addWidget(radio);
    }
    AddButtons(this, layout_);
}

void CLoadFileDialog::ExchangeFields(CDataExchange& dx, FileIOParam& p)
{
    const bool save = dx.saveAndValidate;
    ExchangeCombo(save, format_, p.fileFormat);
    ExchangeCombo(save, fileMode_, p.fromFileMode);
    ExchangeCombo(save, bufferMode_, p.toBufferMode);
    // checkedId() is -1 when no button is checked, which becomes mode 0.
    if (save)
        p.clearMode = static_cast<uint16_t>(std::max(0, clear_->checkedId()));
    else if (QAbstractButton* b = clear_->button(p.clearMode < kClearModeCount ? p.clearMode : 0))
        b->setChecked(true);
    // The first refusal stops the exchange, so this order decides which field is reported when
    // several are wrong: size, then buffer address, then file address.
    ExchangeHex(dx, 1220, p.bufferSize, MaxDialogBufferValue());
    ExchangeHex(dx, 1211, p.toBufferAddress, MaxDialogBufferValue());
    ExchangeHex(dx, 1210, p.fromFileAddress, MaxDialogFileAddress());
}

CSaveBufDialog::CSaveBufDialog(QWidget* parent) : CFileParamDialog(parent, "149", "Save Buffer To A File", "1064")
{
    format_ = AddCombo(form_, "File Format", 1221, 7, FileFormatText, 1);
    bufferMode_ = AddCombo(form_, "Buffer Mode", 1222, kLaneModeCount, LaneText, 0);
    AddEdit(form_, "From Buffer Address", 1223);
    AddEdit(form_, "Buffer Size", 1058);
    AddButtons(this, layout_);
}

// The buffer side lives in `toBufferMode` and `toBufferAddress` here too, although the buffer is
// the source when saving. The file mode, file address and clear mode have no widgets in this
// dialog and pass through unchanged.
void CSaveBufDialog::ExchangeFields(CDataExchange& dx, FileIOParam& p)
{
    const bool save = dx.saveAndValidate;
    ExchangeCombo(save, bufferMode_, p.toBufferMode);
    ExchangeCombo(save, format_, p.fileFormat);
    ExchangeHex(dx, 1058, p.bufferSize, MaxDialogBufferValue());
    ExchangeHex(dx, 1223, p.toBufferAddress, MaxDialogBufferValue());
}

namespace {

const QStringList& Filters()
{
    static const QStringList filters = [] {
        QStringList list = {"All Files (*)",  "HEX Files (*.hex)", "Motorola S (*.s)",
                            "Binary (*.bin)", "ROM (*.rom)",       "Object (*.obj)"};
        for (int format = 0; format < 7; ++format) // one more per data-file format
            list << QString::fromStdString(FormatFilter(format));
        return list;
    }();
    return filters;
}

int Choose(const char* title, const char* folder, std::string& path, bool save)
{
    QFileDialog dialog(qv::dialogs::DialogOwner(), QString::fromLatin1(title), QString::fromLocal8Bit(folder));
    dialog.setNameFilters(Filters());
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite); // FileIO asks itself
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    path = dialog.selectedFiles().first().toLocal8Bit().toStdString();
    return 1;
}

} // namespace

int QtFileIODialogs::ChooseOpenPath(const char* title, const char* folder, std::string& path)
{
    return Choose(title, folder, path, false);
}

int QtFileIODialogs::ChooseSavePath(const char* title, const char* folder, std::string& path)
{
    return Choose(title, folder, path, true);
}

namespace {

template <class Dialog>
int EditParam(FileIOParam& param)
{
    Dialog dialog(qv::dialogs::DialogOwner());
    dialog.SetParam(param);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    dialog.GetParam(param);
    return 1;
}

} // namespace

int QtFileIODialogs::EditLoadParam(FileIOParam& param) { return EditParam<CLoadFileDialog>(param); }

int QtFileIODialogs::EditSaveParam(FileIOParam& param) { return EditParam<CSaveBufDialog>(param); }

void InstallFileIODialogs()
{
    // Static because its address is handed over and must stay valid after this function returns.
    // Repeated calls install the same object.
    static QtFileIODialogs dialogs;
    SetFileIODialogs(&dialogs);
}

void SetUpFileDialog(QFileDialog& dialog, const FileChoice& choice)
{
    // The framework's own dialog: its name filters ignore letter case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Clears just the case bit and keeps the dialog's other entry filters.
    dialog.setFilter(dialog.filter() & ~QDir::Filters(QDir::CaseSensitive));
    dialog.setWindowTitle(QString::fromLatin1(choice.title.c_str()));
    dialog.setDirectory(QString::fromLocal8Bit(choice.folder.c_str()));
    QStringList filters;
    for (const std::string& f : choice.filters)
        filters << QString::fromLatin1(f.c_str());
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromLatin1(choice.defaultSuffix.c_str()));
    if (choice.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // With this option the dialog returns an existing file's path without asking, so a caller
        // that wants a confirmation has to ask for it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Done after setDirectory, so that a bare name refers to the chosen folder.
    if (!choice.fileName.empty())
        dialog.selectFile(QString::fromLocal8Bit(choice.fileName.c_str()));
}

// Unlike Choose, this takes the parent from the caller and uses just the filters in `choice`.
// `path` is written only when 1 is returned.
int ChooseFile(const FileChoice& choice, std::string& path, QWidget* parent)
{
    QFileDialog dialog(parent);
    SetUpFileDialog(dialog, choice);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    path = dialog.selectedFiles().first().toLocal8Bit().toStdString();
    return 1;
}
