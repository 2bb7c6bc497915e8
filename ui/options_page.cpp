#include "ui/options_page.h"

#include "ui/exchange.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <bit>

// Shared by all pages: each constructor reads it and then adds one.
int NextOptionsPageIndex = 0;

namespace {

// The hidden prototypes every page template holds, in dialog units.
struct Prototype {
    int id;
    TemplateRect rect;
};
// clang-format off
constexpr Prototype kPrototypes[] = {
    {1272, {5, 8, 250, 28}},   // "Number Settings" box
    {1263, {10, 18, 60, 12}},  // left number label
    {1264, {75, 18, 47, 12}},  // left number edit
    {1265, {138, 18, 60, 12}}, // right number label
    {1058, {203, 18, 47, 12}}, // right number edit
    {1266, {5, 40, 250, 25}},  // option group box
    {1259, {10, 50, 112, 10}}, // left check box
    {1260, {138, 50, 112, 10}},// right check box
    {1269, {5, 69, 122, 25}},  // left choice column
    {1270, {133, 69, 122, 25}},// right choice column, choice box size
};
// clang-format on
constexpr TemplateRect kPageTemplate = {0, 0, 260, 279};

QString Text(const char* s) { return s ? QString::fromLatin1(s) : QString(); }

// Gives null when the group has no name table or the index is outside the slots; Text() turns that
// into an empty label.
const char* ItemName(const OptionGroup& g, int item)
{
    return g.itemNames != nullptr && item >= 0 && item < kConfigSlots ? g.itemNames[item] : nullptr;
}

template <class T>
T* Place(QWidget* parent, const QRect& rect, const QString& text)
{
    auto* w = new T(text, parent);
    w->setGeometry(rect);
    w->show(); // the page may already be visible
    return w;
}

} // namespace

COptionsPage::COptionsPage(const ConfigDescriptor& descriptor, const ConfigState& state, QWidget* parent)
    : CSheetPage(parent), descriptor_(descriptor), state_(state), pageIndex_(std::clamp(NextOptionsPageIndex, 0, 9))
{
    ++NextOptionsPageIndex;
    setObjectName(QString::number(kOptionPageTemplates[pageIndex_]));
    setFont(SheetPageFont());
    setMinimumSize(MapDialogRect(font(), kPageTemplate).size());
}

QRect COptionsPage::Prototype(int id) const
{
    for (const auto& p : kPrototypes)
        if (p.id == id)
            return MapDialogRect(font(), p.rect);
    // An unknown id gives an empty rectangle.
    return {};
}

void COptionsPage::Build()
{
    // The first section starts at the top of the number box, so option groups move up to this
    // place when there are no numbers.
    nextTop_ = Prototype(1272).top();
    leftColumnX_ = Prototype(1269).left();
    rightColumnX_ = Prototype(1270).left();
    // A third of a label's height separates the sections.
    sectionGap_ = Prototype(1265).height() / 3;
    BuildNumberGroup();
    BuildOptionGroups();
    BuildChoiceGroups();
    FitContents(MapDialogRect(font(), kPageTemplate).size(), Prototype(1272).left());
}

void COptionsPage::BuildNumberGroup()
{
    if (state_.numberMask == 0 || descriptor_.numericEntries == nullptr)
        return;
    const int n = std::popcount(state_.numberMask);
    const QRect box = Prototype(1272), edit = Prototype(1264);
    const int rowStep = static_cast<int>(edit.height() * 1.125);
    const QRect boxRect(box.left(), box.top(), box.width(), box.height() + ((n + 1) / 2 - 1) * rowStep);
    numberBox_ = Place<QGroupBox>(this, boxRect, QStringLiteral("Number Settings"));
    const QRect labels[2] = {Prototype(1263), Prototype(1265)};
    const QRect edits[2] = {edit, Prototype(1058)};
    const QPoint origin = boxRect.topLeft();
    int j = 0;
    for (int i = 0; i < kConfigSlots; ++i) {
        if (!(state_.numberMask >> i & 1))
            continue;
        const NumericEntry& entry = descriptor_.numericEntries[i];
        const QPoint down(0, j / 2 * rowStep);
        QLabel* label = Place<QLabel>(numberBox_, QRect(labels[j % 2].topLeft() + down - origin, labels[0].size()),
                                      Text(entry.name));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* field = new QLineEdit(numberBox_);
        field->setGeometry(QRect(edits[j % 2].topLeft() + down - origin, edit.size()));
        field->setObjectName(QString::number(pageIndex_ + 100 + i));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setReadOnly(entry.readOnly != 0);
        field->show();
        numberLabels_[static_cast<size_t>(i)] = label;
        numberEdits_[static_cast<size_t>(i)] = field;
        ++j;
    }
    nextTop_ += boxRect.height() + sectionGap_;
}

// Makes one box for each slot with a non-zero item word, and one check box for each bit set in
// that word.
void COptionsPage::BuildOptionGroups()
{
    if (descriptor_.optionGroups == nullptr)
        return;
    const QRect box = Prototype(1266), left = Prototype(1259), right = Prototype(1260);
    const int checkHeight = left.height();
    // Runs on across all groups of the page, so a check box's number depends on how many came
    // before it, not on its bit.
    int id = pageIndex_ + 200;
    for (int g = 0; g < kConfigSlots; ++g) {
        const uint32_t items = state_.optionItems[g];
        if (items == 0)
            continue;
        const OptionGroup& group = descriptor_.optionGroups[g];
        const int c = std::popcount(items);
        // The height grows with every second check box: 3 or 4 items need one extra row, 5 need
        // two.
        const QRect boxRect(box.left(), nextTop_, box.width(), box.height() + ((c + 1) / 2 - 1) * checkHeight);
        auto* groupBox = Place<QGroupBox>(this, boxRect, Text(group.caption));
        optionBoxes_[static_cast<size_t>(g)] = groupBox;
        // The next free place in the left and the right column, relative to the box.
        QPoint at[2] = {left.topLeft() - box.topLeft(), right.topLeft() - box.topLeft()};
        int k = 0;
        for (int b = 0; b < kConfigSlots; ++b) {
            if (!(items >> b & 1))
                continue;
            auto* check = Place<QCheckBox>(groupBox, QRect(at[k % 2], left.size()), Text(ItemName(group, b)));
            check->setObjectName(QString::number(id++));
            checkBoxes_[static_cast<size_t>(g)][static_cast<size_t>(b)] = check;
            // Both columns move down once the right one has been filled.
            if (k++ % 2 == 1) {
                at[0].ry() += checkHeight;
                at[1].ry() += checkHeight;
            }
        }
        nextTop_ += boxRect.height() + sectionGap_;
    }
}

// Works in two passes: the first finds the groups and their heights, the second places the boxes.
// The left box of a pair is created first but may need the height of the right one, so all heights
// must be known beforehand.
void COptionsPage::BuildChoiceGroups()
{
    if (state_.choiceMask == 0 || descriptor_.choiceGroups == nullptr)
        return;
    const QRect column = Prototype(1270), check = Prototype(1259);
    // The offset of the first radio button is borrowed from the check box prototype inside the
    // option box.
    const QPoint firstRadio = check.topLeft() - Prototype(1266).topLeft();
    const int checkHeight = check.height();
    std::array<int, kConfigSlots> groups{}, heights{};
    int count = 0;
    for (int r = 0; r < kConfigSlots; ++r)
        if (state_.choiceMask >> r & 1) {
            // At least one item is counted, so an empty group keeps the height of the prototype
            // instead of shrinking below it.
            const int items = std::clamp<int>(descriptor_.choiceGroups[r].itemCount, 1, kConfigSlots);
            groups[static_cast<size_t>(count)] = r;
            heights[static_cast<size_t>(count)] = column.height() + (items - 1) * checkHeight;
            // Both boxes of a row get the greater height. With 3 items on the left and 5 on the
            // right, each is as high as a box of 5.
            if (count % 2 == 1)
                heights[static_cast<size_t>(count)] = heights[static_cast<size_t>(count - 1)] =
                    std::max(heights[static_cast<size_t>(count)], heights[static_cast<size_t>(count - 1)]);
            ++count;
        }
    int top = nextTop_;
    for (int k = 0; k < count; ++k) {
        const int r = groups[static_cast<size_t>(k)];
        const OptionGroup& group = descriptor_.choiceGroups[r];
        const QRect boxRect(k % 2 == 0 ? leftColumnX_ : rightColumnX_, top, column.width(),
                            heights[static_cast<size_t>(k)]);
        auto* groupBox = Place<QGroupBox>(this, boxRect, Text(group.caption));
        choiceBoxes_[static_cast<size_t>(r)] = groupBox;
        // Unlike the height, this may be 0; the group then has a box without buttons, and the
        // exchange passes over it.
        const int items = std::min<int>(group.itemCount, kConfigSlots);
        for (int item = 0; item < items; ++item) {
            auto* radio = Place<QRadioButton>(groupBox, QRect(firstRadio + QPoint(0, item * checkHeight), check.size()),
                                              Text(ItemName(group, item)));
            // Only the first button of a group carries an id, which stands for the whole group.
            if (item == 0)
                radio->setObjectName(QString::number(pageIndex_ + 300 + r));
            radios_[static_cast<size_t>(r)][static_cast<size_t>(item)] = radio;
        }
        // The row ends after the right box, so the left one leaves top as it is.
        if (k % 2 == 1)
            top += heights[static_cast<size_t>(k)] + sectionGap_;
    }
    nextTop_ = top;
}

// Loads the controls from state_ or saves them into it. Numbers go first because they alone can be
// refused; the check boxes and choices are then left unsaved. Numbers ahead of the refused one are
// already in state_ by then.
bool COptionsPage::DoDataExchange(bool save)
{
    // Must come before the exchange, which finds the controls through the pointers that Build()
    // fills.
    if (TakeFirstExchange())
        Build();
    // Drops the field remembered from an earlier failure.
    failedField_ = nullptr;
    CDataExchange dx(this, save);
    ExchangeNumbers(dx);
    if (dx.failed) {
        failedField_ = dx.lastControl;
        return false;
    }
    ExchangeCheckBoxes(save);
    ExchangeChoices(save);
    return true;
}

void COptionsPage::ExchangeNumbers(CDataExchange& dx)
{
    // Ends at the first refused field, so dx.lastControl still refers to it when the caller reads
    // it.
    for (int i = 0; i < kConfigSlots && !dx.failed; ++i) {
        QLineEdit* field = numberEdits_[static_cast<size_t>(i)];
        if (!(state_.numberMask >> i & 1) || field == nullptr)
            continue;
        const NumericEntry& entry = descriptor_.numericEntries[i];
        // Parsing goes into a local copy; a value that fails the parse or the range check never
        // reaches state_.
        uint64_t value = state_.numbers[i];
        ExchangeNumberField(dx, field, value, entry.radix);
        ValidateRange64(dx, value, entry.minimum, entry.maximum);
        if (dx.saveAndValidate && !dx.failed)
            state_.numbers[i] = value;
    }
}

void COptionsPage::ExchangeCheckBoxes(bool save)
{
    for (int g = 0; g < kConfigSlots; ++g)
        for (int b = 0; b < kConfigSlots; ++b) {
            QCheckBox* check = checkBoxes_[static_cast<size_t>(g)][static_cast<size_t>(b)];
            if (check == nullptr)
                continue;
            // Only bits that have a check box are changed on saving; the others in the word keep
            // their values.
            const uint32_t bit = 1u << b;
            if (!save)
                check->setChecked(state_.optionChecked[g] & bit);
            else if (check->isChecked())
                state_.optionChecked[g] |= bit;
            else
                state_.optionChecked[g] &= ~bit;
        }
}

// The buttons of a group are stored without gaps from item 0, so the first null pointer ends the
// group.
void COptionsPage::ExchangeChoices(bool save)
{
    for (int r = 0; r < kConfigSlots; ++r) {
        const auto& buttons = radios_[static_cast<size_t>(r)];
        if (buttons[0] == nullptr)
            continue;
        if (save) {
            // No button checked (a stored value outside the group): the value stays.
            for (int item = 0; item < kConfigSlots && buttons[static_cast<size_t>(item)]; ++item)
                if (buttons[static_cast<size_t>(item)]->isChecked())
                    state_.choices[r] = static_cast<uint16_t>(item);
            continue;
        }
        const int chosen = state_.choices[r];
        for (int item = 0; item < kConfigSlots && buttons[static_cast<size_t>(item)]; ++item) {
            QRadioButton* radio = buttons[static_cast<size_t>(item)];
            // Qt does not let the checked button of an exclusive group be unchecked directly. With
            // exclusivity off for the moment, a stored choice of 7 in a group of 3 really leaves
            // all three buttons unchecked.
            radio->setAutoExclusive(false);
            radio->setChecked(item == chosen);
            radio->setAutoExclusive(true);
        }
    }
}
