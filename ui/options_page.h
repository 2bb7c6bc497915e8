// COptionsPage: one page of an option property sheet, built at run time from a
// ConfigDescriptor and a copy of a ConfigState: the numeric entries in a "Number
// Settings" box, a box of check boxes per option group and the choice groups as boxes of
// radio buttons, two per row. The page edits its copy only; every control is reached
// through its own pointer, so ids that repeat across pages or kinds do not matter.
#pragma once
#include "devlib/config_state.h"
#include "ui/sheet_dialog.h"

#include <array>

class CDataExchange;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Index of the next page to be constructed (0 to 9); the sheet openers set it to 0.
extern int NextOptionsPageIndex;
// Dialog template of page index k; its caption is "Page k+1".
constexpr int kOptionPageTemplates[10] = {156, 166, 167, 168, 169, 170, 171, 172, 173, 165};

class COptionsPage : public CSheetPage {
    Q_OBJECT
public:
    COptionsPage(const ConfigDescriptor& descriptor, const ConfigState& state, QWidget* parent = nullptr);

    // Numbers in their radix and range (the field keeps the focus when refused), check
    // boxes into their bits, radio groups into their choices (a group with no button
    // checked keeps its value).
    bool DoDataExchange(bool save) override;

    int PageIndex() const { return pageIndex_; }
    const ConfigState& State() const { return state_; }

    // The created controls; null where there is none.
    QGroupBox* NumberBox() const { return numberBox_; }
    QLabel* NumberLabel(int i) const { return At(numberLabels_, i); }
    QLineEdit* NumberEdit(int i) const { return At(numberEdits_, i); }
    QGroupBox* OptionBox(int g) const { return At(optionBoxes_, g); }
    QCheckBox* CheckBox(int g, int bit) const { return g >= 0 && g < kConfigSlots ? At(checkBoxes_[g], bit) : nullptr; }
    QGroupBox* ChoiceBox(int r) const { return At(choiceBoxes_, r); }
    QRadioButton* Radio(int r, int item) const { return r >= 0 && r < kConfigSlots ? At(radios_[r], item) : nullptr; }

private:
    template <class T>
    using SlotArray = std::array<T*, kConfigSlots>;
    template <class T>
    static T* At(const SlotArray<T>& items, int i)
    {
        return i >= 0 && i < kConfigSlots ? items[static_cast<size_t>(i)] : nullptr;
    }

    QRect Prototype(int id) const;
    void Build();
    void BuildNumberGroup();
    void BuildOptionGroups();
    void BuildChoiceGroups();
    void ExchangeNumbers(CDataExchange& dx);
    void ExchangeCheckBoxes(bool save);
    void ExchangeChoices(bool save);

    ConfigDescriptor descriptor_;
    ConfigState state_;
    int pageIndex_;
    int leftColumnX_ = 0;
    int rightColumnX_ = 0;
    int nextTop_ = 0;
    int sectionGap_ = 0;

    QGroupBox* numberBox_ = nullptr;
    SlotArray<QLabel> numberLabels_{};
    SlotArray<QLineEdit> numberEdits_{};
    SlotArray<QGroupBox> optionBoxes_{};
    std::array<SlotArray<QCheckBox>, kConfigSlots> checkBoxes_{};
    SlotArray<QGroupBox> choiceBoxes_{};
    std::array<SlotArray<QRadioButton>, kConfigSlots> radios_{};
};
