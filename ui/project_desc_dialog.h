// CPrjDescribeDlg: the "Project Description" dialog (177) that asks for a project's
// author and description when it is saved.
#pragma once
#include <QDialog>

#include <string>

class CColorStatic;
class QLineEdit;

class CPrjDescribeDlg : public QDialog {
    Q_OBJECT
public:
    // Characters the fields take: with the terminating zero they fill the project file's
    // 30-byte author and 70-byte description.
    static constexpr int kAuthorLimit = 29;
    static constexpr int kDescriptionLimit = 69;

    explicit CPrjDescribeDlg(QWidget* parent = nullptr);

    // Loading fills the fields; saving reads the two texts back.
    void DoDataExchange(bool save);
    void accept() override;

    std::string author;
    std::string description;
    std::string fileName;
    CColorStatic* fileNameText = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* authorEdit_ = nullptr;
    QLineEdit* descriptionEdit_ = nullptr;
    bool initialised_ = false;
};

// Runs the dialog for a project path, offering the two texts; 1 with the edited texts
// after OK, 0 (texts unchanged) after Cancel.
int RunProjectDescription(const std::string& path, std::string& description, std::string& author, QWidget* parent);
