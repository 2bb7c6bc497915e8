/*
 * Lets the user edit the author and description of a project next to its file name.
 * RunProjectDescription fills the public strings, the first show copies them into the fields, and
 * OK copies the fields back before the dialog closes. Cancel skips that copy, so the caller's
 * strings stay as they were.
 */
#include "ui/project_desc_dialog.h"

#include "ui/dialog_common.h"

#include "ui/color_static.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One byte per character, so a text within its limit also fits its field in bytes.
std::string FieldText(const QLineEdit* edit, int limit) { return edit->text().left(limit).toLatin1().toStdString(); }

QLineEdit* AddField(QVBoxLayout* layout, const char* label, int id, int limit)
{
    auto* title = new QLabel(QString::fromLatin1(label));
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(limit);
    // The buddy makes the & letter of the label move the focus to this field.
    title->setBuddy(edit);
    layout->addWidget(title);
    layout->addWidget(edit);
    return edit;
}

} // namespace

CPrjDescribeDlg::CPrjDescribeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("177"));
    setWindowTitle(QStringLiteral("Project Description"));
    setFont(QFont(QStringLiteral("Courier New"), 10));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("File Name")));
    fileNameText = new CColorStatic;
    fileNameText->setObjectName(QStringLiteral("1297"));
    layout->addWidget(fileNameText);
    authorEdit_ = AddField(layout, "&Author", 1060, kAuthorLimit);
    descriptionEdit_ = AddField(layout, "&Description", 1082, kDescriptionLimit);

    auto* buttons = new QHBoxLayout;
    qv::dialogs::AddOkCancel(this, buttons);
    layout->addLayout(buttons);
}

// The texts are cut to their limits in both directions. They pass as Latin-1, one byte per
// character, while the file name is decoded in the local 8-bit encoding.
void CPrjDescribeDlg::DoDataExchange(bool save)
{
    if (save) {
        author = FieldText(authorEdit_, kAuthorLimit);
        description = FieldText(descriptionEdit_, kDescriptionLimit);
    } else {
        authorEdit_->setText(QString::fromLatin1(author.c_str()).left(kAuthorLimit));
        descriptionEdit_->setText(QString::fromLatin1(description.c_str()).left(kDescriptionLimit));
    }
    fileNameText->setText(QString::fromLocal8Bit(fileName.c_str()));
}

void CPrjDescribeDlg::showEvent(QShowEvent* event)
{
    // Loading waits for the first show because the caller sets the strings after construction. The
    // flag keeps a later show from overwriting what was typed.
    if (!initialised_) {
        initialised_ = true;
        DoDataExchange(false);
    }
    QDialog::showEvent(event);
}

void CPrjDescribeDlg::accept()
{
    // The fields have to be read before QDialog::accept() ends exec(), as the caller then takes
    // the strings from the dialog.
    DoDataExchange(true);
    QDialog::accept();
}

int RunProjectDescription(const std::string& path, std::string& description, std::string& author, QWidget* parent)
{
    CPrjDescribeDlg dialog(parent);
    dialog.fileName = path;
    dialog.description = description;
    dialog.author = author;
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    description = dialog.description;
    author = dialog.author;
    return 1;
}
