/*
 * Gives the Blank panel's table: one static text control, shown by a CBlankDlg.
 */
#include "blankpanel.h"

#include "catalogue.h"
#include "paneltables.h"

namespace {

constexpr ControlDesc kBlankControls[] = {Text(1014, "Blank Page.")};
constexpr PanelTable kTables[] = {{kBlankId, kBlankControls, {}, PanelOf<CBlankDlg>}};

}  // namespace

std::span<const PanelTable> BlankPanels() { return kTables; }
