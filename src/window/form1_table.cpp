#include "platform/desktop.h"
#include "table/table_generator.h"
#include "table/table_layout.h"
#include "window/form1.h"
#include "window/window_menu.h"

namespace kestrova {

void Form1::cmdOK_Click() {
    const UserAction action(*this);
    StopAnimation();
    txtOutput->SetText(outputSyntax == OutputSyntax::kAsm ? QStringLiteral("DB ") : QString());
    const std::string table = FormatTable(EncodeLayout(dots, SelectedLayout()), outputSyntax);
    txtOutput->SetText(txtOutput->Text() + QString::fromStdString(table));
    // The dots are not reloaded: the user's edits stay on the grid and in the next extract.
    // The grid is repainted from them, which also clears a stopped animation's colours.
    if (!txtInput->text().isEmpty()) {
        RefreshDotGrid();
    }
}

void Form1::cmdCopy_Click() {
    platform::SetClipboardText(txtOutput->Text());
}

void Form1::optASM_C51_Click(int index) {
    // The option buttons are numbered from 0, the syntax codes from 1.
    outputSyntax = static_cast<OutputSyntax>(index + 1);
}

ScanMode Form1::SelectedScanMode() const {
    std::array<bool, kScanModeCount> selected{};
    for (int i = 0; i < kScanModeCount; ++i) {
        selected[static_cast<std::size_t>(i)] = optMode[static_cast<std::size_t>(i)]->isChecked();
    }
    return kestrova::SelectedScanMode(selected);
}

TableLayout Form1::SelectedLayout() const {
    TableLayout layout;
    layout.scanMode = SelectedScanMode();
    if (menu_ != nullptr) {
        layout.bitOrder = menu_->SelectedBitOrder();
        layout.polarity = menu_->SelectedPolarity();
    }
    return layout;
}

void Form1::SelectLayout(const TableLayout& layout) {
    // Selecting the option button in code runs its handlers, as a click does.
    optMode[static_cast<std::size_t>(layout.scanMode)]->setChecked(true);
    if (menu_ != nullptr) {
        menu_->SelectBitOrderAndPolarity(layout);
        menu_->ShowPresetOfLayout();
    }
    TabStopsAtSelectedOptions();  // Tab enters the scan modes at the one just selected
}

}  // namespace kestrova
